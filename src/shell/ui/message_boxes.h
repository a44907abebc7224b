#pragma once
// The message boxes of the main window and its parts, and the guard around a user's action.
#include <QString>
#include <functional>

class QWidget;

// "霖算 " + web address: the title of plain messages and of unexpected errors' boxes.
QString programTitle();

// A box with the error icon (objectName "ErrorBox").
void showErrorBox(QWidget *parent, const QString &text, const QString &title);
// A plain box under the program's title (objectName "MessageBox").
void showMessage(QWidget *parent, const QString &text);
// A box with the warning icon (objectName "WarningBox").
void showWarning(QWidget *parent, const QString &text, const QString &title);

// Runs a handler of a user action; an error escaping it is shown the way the platform shows an
// unhandled error: its text alone under the program's title.
void runGuarded(QWidget *parent, const std::function<void()> &handler);
