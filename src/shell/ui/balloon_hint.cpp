#include "shell/ui/balloon_hint.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

BalloonHint::BalloonHint(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_icon(new QLabel(this)), m_title(new QLabel(this)), m_text(new QLabel(this)) {
  setObjectName(QStringLiteral("BalloonHint1"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFrameShape(QFrame::Box);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);
  setAutoFillBackground(true);
  m_icon->setObjectName(QStringLiteral("BalloonHintIcon"));
  m_title->setObjectName(QStringLiteral("BalloonHintTitle"));
  m_text->setObjectName(QStringLiteral("BalloonHintText"));
  QFont bold = m_title->font();
  bold.setBold(true);
  m_title->setFont(bold);
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(6);
  grid->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
  grid->addWidget(m_title, 0, 1);
  grid->addWidget(m_text, 1, 1);
  m_hideTimer.setSingleShot(true);
  connect(&m_hideTimer, &QTimer::timeout, this, &BalloonHint::hideHint);
}

void BalloonHint::showHint(QWidget *target, const QString &title, const QIcon &icon,
                           const QString &text, int hideAfterMs) {
  m_target = target;
  m_title->setText(title);
  m_title->setVisible(!title.isEmpty());
  m_icon->setPixmap(icon.pixmap(16, 16));
  m_icon->setVisible(!icon.isNull());
  m_text->setText(text);
  adjustSize();
  if (target) {
    const QRect edit(target->mapToGlobal(QPoint(0, 0)), target->size());
    // The screen that shows the edit, not the one the window happens to be assigned to.
    const QScreen *screen = QGuiApplication::screenAt(edit.center());
    if (!screen)
      screen = target->screen();
    if (screen)
      move(placeOnScreen(edit, size(), screen->availableGeometry()).topLeft());
    else
      move(edit.left() + edit.width() / 4, edit.bottom() + 1);
  }
  show();
  raise();
  m_hideTimer.start(hideAfterMs);
}

QRect BalloonHint::placeOnScreen(const QRect &target, const QSize &size, const QRect &screenArea) {
  QRect hint(QPoint(target.left() + target.width() / 4, target.bottom() + 1), size);
  if (hint.right() > screenArea.right())
    hint.moveRight(target.left() + target.width() * 3 / 4);
  if (hint.bottom() > screenArea.bottom())
    hint.moveBottom(target.top() - 1);
  // Whatever is left over (an edit partly off the screen, a very small screen) is settled by
  // moving the hint inside; its beginning wins when it cannot fit at all.
  if (hint.right() > screenArea.right())
    hint.moveRight(screenArea.right());
  if (hint.bottom() > screenArea.bottom())
    hint.moveBottom(screenArea.bottom());
  if (hint.left() < screenArea.left())
    hint.moveLeft(screenArea.left());
  if (hint.top() < screenArea.top())
    hint.moveTop(screenArea.top());
  return hint;
}

void BalloonHint::hideHint() {
  m_hideTimer.stop();
  hide();
}

QString BalloonHint::title() const {
  return m_title->text();
}
QString BalloonHint::text() const {
  return m_text->text();
}
