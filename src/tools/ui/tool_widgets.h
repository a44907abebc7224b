#pragma once
// Small pieces the tool windows share.
#include <QString>

class QLineEdit;
class QToolButton;
class QWidget;

// An edit that takes only the digits 0–9 and "." when typed (no sign, no exponent).
QLineEdit *newToolNumberEdit(QWidget *parent, const char *name, const QString &text);
// A flat caption button (the tools' captions have no click action).
QToolButton *newToolCaption(QWidget *parent, const char *name, const QString &text);
