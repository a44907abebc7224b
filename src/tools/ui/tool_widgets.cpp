#include "tools/ui/tool_widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QToolButton>

QLineEdit *newToolNumberEdit(QWidget *parent, const char *name, const QString &text) {
  auto *edit = new QLineEdit(text, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), edit));
  return edit;
}

QToolButton *newToolCaption(QWidget *parent, const char *name, const QString &text) {
  auto *button = new QToolButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setText(text);
  button->setAutoRaise(true);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QHBoxLayout *newToolCalcButtons(QDialog *dialog, std::function<void()> calculate) {
  auto *buttons = new QHBoxLayout;
  auto *btn_Calc = new QPushButton(QStringLiteral("计  算"), dialog);
  btn_Calc->setObjectName(QStringLiteral("btn_Calc"));
  btn_Calc->setDefault(true);
  auto *Button1 = new QPushButton(QStringLiteral("退  出"), dialog);
  Button1->setObjectName(QStringLiteral("Button1"));
  buttons->addStretch();
  buttons->addWidget(btn_Calc);
  buttons->addWidget(Button1);
  QObject::connect(btn_Calc, &QPushButton::clicked, dialog, std::move(calculate));
  QObject::connect(Button1, &QPushButton::clicked, dialog, &QDialog::reject);
  return buttons;
}
