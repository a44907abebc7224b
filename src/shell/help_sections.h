#pragma once
// Where the manual explains a window: the title of its section in the manual, found from the
// window's object name. F1 (and the "?" of a dialog's title bar) opens the help window there.
// Every title here is a heading of doc/manual.md; a test keeps the two in step.
#include <QString>
#include <QStringList>

namespace HelpSections {
// The manual's page for the help window, below the data folder, and the printed manual's name.
inline const QString HelpPage = QStringLiteral("manual/manual.html");

// The section of the window `objectName`; the getting-started section for a window the manual
// has no section of its own for. `detailChain`: the main window shows the outdoor chain.
QString forWindow(const QString &objectName, bool detailChain = false);
// Every section a window leads to (for the test that they exist).
QStringList all();
} // namespace HelpSections
