#include "presentation/area_picture.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Short names that a city's full name may contain (广州市, 雄安新区 of 保定 …); the pictures
// carry the short name.
const char16_t *const ShortCityNames[] = {u"广州", u"雄安新区", u"厦门", u"深圳", u"中山", u"沈阳"};
const char *const Extensions[] = {".jpg", ".png", ".gif", ".bmp"};
} // namespace

QString areaPictureFolder(const QString &exeFolder) {
  QString folder = exeFolder;
  if (!folder.isEmpty() && !folder.endsWith(u'/'))
    folder += u'/';
  return folder + QStringLiteral("res/");
}

bool hasAreaPictures(const QString &exeFolder) {
  QStringList patterns;
  for (const char *extension : Extensions)
    patterns.append(u'*' + QString::fromLatin1(extension));
  const QDir folder(areaPictureFolder(exeFolder));
  return folder.exists() && !folder.entryList(patterns, QDir::Files | QDir::Readable).isEmpty();
}

QStringList areaPictureCandidates(const QString &exeFolder, const QString &province,
                                  const QString &city) {
  const QString folder = areaPictureFolder(exeFolder);
  QStringList names;
  for (const char *extension : Extensions) {
    const QString ext = QString::fromLatin1(extension);
    names.append(folder + province + ext);
    for (const char16_t *shortName : ShortCityNames) {
      const QString name = QString::fromUtf16(shortName);
      if (city.contains(name))
        names.append(folder + province + u'-' + name + ext);
    }
    names.append(folder + province + u'-' + city + ext);
  }
  return names;
}

QString findAreaPicture(const QString &exeFolder, const QString &province, const QString &city) {
  // No province: nothing to show (and "res/.jpg" is no picture of a place).
  if (province.isEmpty())
    return {};
  for (const QString &path : areaPictureCandidates(exeFolder, province, city))
    if (QFileInfo(path).isFile())
      return path;
  return {};
}
