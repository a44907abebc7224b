#include "help/about_links.h"

#include "build_settings.h"

#include <QDir>
#include <QUrlQuery>

namespace AboutLinks {

QString versionText(const QString &version) {
  return QStringLiteral("版本：Ver%1").arg(version);
}
QString formulaCountText(const QString &count) {
  return QStringLiteral("公式总数：%1").arg(count);
}
QString lastUpdateText(const QString &date) {
  return QStringLiteral("最后更新：%1").arg(date);
}

QString findManual(const QString &exeFolder) {
  const QDir folder(exeFolder);
  const QStringList found =
      folder.entryList({QStringLiteral("软件说明书*.*")}, QDir::Files | QDir::Readable, QDir::Name);
  return found.isEmpty() ? QString() : folder.filePath(found.front());
}

namespace {
// A build setting may be a bare host ("www.example.cn") or a full address.
QUrl fromSetting(const char *setting) {
  const QString text = QString::fromUtf8(setting).trimmed();
  if (text.isEmpty())
    return {};
  return QUrl::fromUserInput(text);
}
} // namespace

QUrl homePageUrl() {
  QUrl url = fromSetting(BuildSettings::WebAddress);
  if (!url.isValid())
    return url;
  if (url.path().isEmpty())
    url.setPath(QStringLiteral("/"));
  QUrlQuery query(url);
  query.addQueryItem(QStringLiteral("from"), QStringLiteral("4"));
  url.setQuery(query);
  return url;
}

QUrl cityListUrl() {
  return fromSetting(BuildSettings::CityListAddress);
}
QUrl discussionGroupUrl() {
  return fromSetting(BuildSettings::DiscussionGroupAddress);
}

bool isConfigured(const QUrl &url) {
  if (!url.isValid() || url.host().isEmpty())
    return false;
  const QString host = url.host().toLower();
  return host != QLatin1String("invalid") && !host.endsWith(QLatin1String(".invalid"));
}

QString notConfiguredText(const QString &what) {
  return QStringLiteral("这个版本没有配置%1的网址。").arg(what);
}

} // namespace AboutLinks
