#include "shell/ui/help_key.h"

#include "shell/help_sections.h"

#include <QApplication>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWhatsThis>
#include <QWidget>

HelpKey::HelpKey(Opener opener, QObject *parent) : QObject(parent), m_opener(std::move(opener)) {}

QString HelpKey::sectionFor(const QWidget *window) {
  if (!window)
    return HelpSections::forWindow(QString());
  // The main window explains the outdoor chain where it shows it.
  const auto *chain = window->findChild<QRadioButton *>(QStringLiteral("RadioButton4"));
  return HelpSections::forWindow(window->objectName(), chain && chain->isChecked());
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event) {
  QWidget *front = nullptr;
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_F1 &&
      static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
    const auto *widget = qobject_cast<QWidget *>(watched);
    front = widget ? widget->window() : QApplication::activeWindow();
  } else if (event->type() == QEvent::EnterWhatsThisMode) {
    // The title bar's "?": the manual explains the window instead of a pointer for each control.
    QWhatsThis::leaveWhatsThisMode();
    front = QApplication::activeModalWidget() ? QApplication::activeModalWidget()
                                              : QApplication::activeWindow();
  } else {
    return false;
  }
  // In the help window itself F1 has nothing more to show.
  if (front && front->objectName() == QLatin1String("FormHelp"))
    return true;
  m_opener(sectionFor(front));
  return true;
}
