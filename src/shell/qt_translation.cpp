#include "shell/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslation {

QStringList defaultFolders() {
  return {QCoreApplication::applicationDirPath() + QStringLiteral("/translations"),
          QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QTranslator *installChinese(const QStringList &folders) {
  auto *app = QCoreApplication::instance();
  if (!app)
    return nullptr;
  for (const QString &folder : folders) {
    if (folder.isEmpty())
      continue;
    for (const QString &name : {QStringLiteral("qtbase_zh_CN.qm"), QStringLiteral("qt_zh_CN.qm")}) {
      // The exact file only: QTranslator would otherwise fall back to shorter names.
      const QString file = QDir(folder).filePath(name);
      if (!QFileInfo::exists(file))
        continue;
      auto *translator = new QTranslator(app);
      if (translator->load(file) && QCoreApplication::installTranslator(translator))
        return translator;
      delete translator;
    }
  }
  return nullptr;
}

} // namespace QtTranslation
