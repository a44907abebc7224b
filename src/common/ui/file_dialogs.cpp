#include "common/ui/file_dialogs.h"

#include "common/app_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

namespace FileDialogs {

namespace {

struct State {
  FolderStore store;
  QHash<QString, QString> session; // used while no store is set
};

State &state() {
  static State s;
  return s;
}

QString rememberedFolder(Kind kind) {
  const QString key = kindKey(kind);
  State &s = state();
  return s.store.read ? s.store.read(key) : s.session.value(key);
}

} // namespace

QString kindKey(Kind kind) {
  switch (kind) {
  case Kind::DataFile:
    return QStringLiteral("data");
  case Kind::Workbook:
    return QStringLiteral("workbook");
  case Kind::PdfSheet:
    return QStringLiteral("pdf");
  case Kind::Csv:
    return QStringLiteral("csv");
  case Kind::Chart:
    return QStringLiteral("chart");
  case Kind::FormulaPicture:
    return QStringLiteral("formulaPicture");
  case Kind::Swmm:
    return QStringLiteral("swmm");
  case Kind::Attachment:
    return QStringLiteral("attachment");
  }
  return QStringLiteral("other");
}

void setFolderStore(FolderStore store) {
  state().store = std::move(store);
}

QString startFolder(Kind kind) {
  return AppFolders::dialogFolder(
      rememberedFolder(kind), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

QString startPath(Kind kind, const QString &proposedName) {
  const QString folder = startFolder(kind);
  // Only the name of a proposal counts: the folder is this rule's.
  const QString name = QFileInfo(proposedName).fileName();
  return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

void remember(Kind kind, const QString &chosenFile) {
  if (chosenFile.trimmed().isEmpty())
    return;
  const QString folder = QFileInfo(chosenFile).absolutePath();
  State &s = state();
  const QString key = kindKey(kind);
  if (s.store.write)
    s.store.write(key, folder);
  else
    s.session.insert(key, folder);
}

QString getSaveFileName(QWidget *parent, Kind kind, const QString &caption,
                        const QString &proposedName, const QString &filter, QString *selectedFilter,
                        QFileDialog::Options options) {
  const QString path = QFileDialog::getSaveFileName(parent, caption, startPath(kind, proposedName),
                                                    filter, selectedFilter, options);
  remember(kind, path);
  return path;
}

QString getOpenFileName(QWidget *parent, Kind kind, const QString &caption, const QString &filter,
                        QString *selectedFilter, QFileDialog::Options options) {
  const QString path = QFileDialog::getOpenFileName(parent, caption, startFolder(kind), filter,
                                                    selectedFilter, options);
  remember(kind, path);
  return path;
}

QStringList getOpenFileNames(QWidget *parent, Kind kind, const QString &caption,
                             const QString &filter, QString *selectedFilter,
                             QFileDialog::Options options) {
  const QStringList paths = QFileDialog::getOpenFileNames(parent, caption, startFolder(kind),
                                                          filter, selectedFilter, options);
  if (!paths.isEmpty())
    remember(kind, paths.front());
  return paths;
}

QStringList exec(QFileDialog &dialog, Kind kind, const QString &proposedName) {
  dialog.setDirectory(startFolder(kind));
  const QString name = QFileInfo(proposedName).fileName();
  if (!name.isEmpty())
    dialog.selectFile(QDir(startFolder(kind)).filePath(name));
  if (dialog.exec() != QDialog::Accepted)
    return {};
  const QStringList files = dialog.selectedFiles();
  if (!files.isEmpty())
    remember(kind, files.front());
  return files;
}

} // namespace FileDialogs
