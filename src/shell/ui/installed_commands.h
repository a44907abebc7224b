#pragma once
// Commands that need files this installation may not have: 帮助 opens the manual, 显示适用范围图示
// shows the area pictures. Where the files are missing the command is disabled, and its tooltip
// says what is missing and where it was looked for, so nothing in the menus looks live and then
// does nothing. Looked at again each time the menu opens, so files added later count.
#include <QString>

class QAction;

namespace InstalledCommands {
inline const QString NoManual =
    QStringLiteral("本机没有安装软件说明书（在%1中没有找到“软件说明书”文件），帮助无法打开。");
inline const QString NoAreaPictures =
    QStringLiteral("本机没有安装适用范围图示（图示文件夹%1不存在或其中没有图片），无法显示。");

// `dataFolder` is where the program's own files lie (AppFolders::dataFolder); `helpPage` the
// help window's page of the manual. 帮助 is live where that page or a printed manual is there.
void update(QAction *help, QAction *areaPicture, const QString &dataFolder,
            const QString &helpPage = QString());
} // namespace InstalledCommands
