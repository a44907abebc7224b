#pragma once
// The small commands of the Help menu that do not calculate: the about texts, the manual beside
// the program and the maker's web addresses (build settings).
#include <QString>
#include <QUrl>

namespace AboutLinks {
// "版本：Ver…", "公式总数：…", "最后更新：…".
QString versionText(const QString &version);
QString formulaCountText(const QString &count);
QString lastUpdateText(const QString &date);

// The first file matching "软件说明书*.*" directly in the program folder (no subfolders), in
// name order; empty when there is none.
QString findManual(const QString &exeFolder);

// The home page with "?from=4", the city-list page and the discussion-group invitation.
QUrl homePageUrl();
QUrl cityListUrl();
QUrl discussionGroupUrl();
// False for an empty or malformed address and for one in the reserved ".invalid" domain: the
// build was not given a real address, and opening it would show a dead page.
bool isConfigured(const QUrl &url);
// What to tell the user instead of opening an unconfigured address.
QString notConfiguredText(const QString &what);
} // namespace AboutLinks
