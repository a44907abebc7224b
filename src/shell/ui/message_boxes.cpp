#include "shell/ui/message_boxes.h"

#include "build_settings.h"
#include "common/app_error.h"

#include <QMessageBox>

QString programTitle() {
  return QStringLiteral("霖算 ") + QString::fromUtf8(BuildSettings::WebAddress);
}

void showErrorBox(QWidget *parent, const QString &text, const QString &title) {
  QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("ErrorBox"));
  box.exec();
}

void showMessage(QWidget *parent, const QString &text) {
  QMessageBox box(QMessageBox::NoIcon, programTitle(), text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("MessageBox"));
  box.exec();
}

void showWarning(QWidget *parent, const QString &text, const QString &title) {
  QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
  box.setObjectName(QStringLiteral("WarningBox"));
  box.exec();
}

void runGuarded(QWidget *parent, const std::function<void()> &handler) {
  try {
    handler();
  } catch (const std::exception &e) {
    showErrorBox(parent, errorMessage(e), programTitle());
  }
}
