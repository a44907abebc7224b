#include "help/ui/help_commands.h"

#include "common/ui/desktop_open.h"
#include "help/about_links.h"

#include <QMessageBox>

namespace HelpCommands {

QString Menu_help1Click(const QString &exeFolder) {
  const QString manual = AboutLinks::findManual(exeFolder);
  if (!manual.isEmpty())
    DesktopOpen::open(QUrl::fromLocalFile(manual));
  return manual;
}

bool openLink(QWidget *parent, const QUrl &url, const QString &what) {
  if (!AboutLinks::isConfigured(url)) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"),
                    AboutLinks::notConfiguredText(what), QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("MessageBox"));
    box.exec();
    return false;
  }
  return DesktopOpen::open(url);
}

bool visitHomePage(QWidget *parent) {
  return openLink(parent, AboutLinks::homePageUrl(), QStringLiteral("官网"));
}
bool menuVisitCityClick(QWidget *parent) {
  return openLink(parent, AboutLinks::cityListUrl(), QStringLiteral("公式城市列表"));
}
bool Menu_AddQQClick(QWidget *parent) {
  return openLink(parent, AboutLinks::discussionGroupUrl(), QStringLiteral("QQ讨论群"));
}

} // namespace HelpCommands
