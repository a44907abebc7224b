#pragma once
// Small pieces the tool windows share.
#include <QString>
#include <functional>

class QDialog;
class QHBoxLayout;
class QLineEdit;
class QToolButton;
class QWidget;

// An edit that takes only the digits 0–9 and "." when typed (no sign, no exponent).
QLineEdit *newToolNumberEdit(QWidget *parent, const char *name, const QString &text);
// A flat caption button (the tools' captions have no click action).
QToolButton *newToolCaption(QWidget *parent, const char *name, const QString &text);
// The row at the foot of a calculating tool: 计算 (the default button, running `calculate`) and
// 退出 (closing the dialog), to the right.
QHBoxLayout *newToolCalcButtons(QDialog *dialog, std::function<void()> calculate);
