#pragma once
// The Help menu's commands that open something outside the program: the manual beside it and
// the maker's three web addresses. An address the build was not given is said, not opened.
#include <QString>
#include <QUrl>

class QWidget;

namespace HelpCommands {
// Menu_help1Click: opens the first "软件说明书*.*" in the program folder; nothing when there is
// none. Returns the file opened.
QString Menu_help1Click(const QString &exeFolder);
// Opens `url`, or tells the user that the build has no address for `what`. True when opened.
bool openLink(QWidget *parent, const QUrl &url, const QString &what);
bool menuVisitCityClick(QWidget *parent);
bool Menu_AddQQClick(QWidget *parent);
bool visitHomePage(QWidget *parent);
} // namespace HelpCommands
