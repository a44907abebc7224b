#include "extras/update_package.h"

#include "common/app_error.h"
#include "common/text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <sodium.h>
#include <zip.h>

#include <memory>

namespace UpdatePackage {

namespace {

struct ZipCloser {
  void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
struct ZipFileCloser {
  void operator()(zip_file_t *f) const { zip_fclose(f); }
};
using ZipFile = std::unique_ptr<zip_file_t, ZipFileCloser>;

// update.ini is a few lines; a larger one is not a file list.
constexpr zip_uint64_t MaxFileListBytes = 1024 * 1024;

ZipArchive openArchive(const QString &zipPath) {
  int error = 0;
  zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    throw AppError(UpdateMessages::BadArchive.arg(text));
  }
  return ZipArchive(z);
}

// Entry names are UTF-8 when a packer says so or when they are valid UTF-8; older Chinese
// packers write the ANSI code page.
QString entryName(zip_t *z, zip_uint64_t index) {
  const char *raw = zip_get_name(z, index, ZIP_FL_ENC_RAW);
  if (!raw)
    throw AppError(UpdateMessages::BadArchive.arg(QString::fromLocal8Bit(zip_strerror(z))));
  const QByteArray bytes(raw);
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString name = utf8.decode(bytes);
  if (!utf8.hasError())
    return name;
  QStringDecoder gbk("GB18030");
  return gbk.decode(bytes);
}

QByteArray readEntry(zip_t *z, zip_uint64_t index, zip_uint64_t limit) {
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat_index(z, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || st.size > limit)
    throw AppError(UpdateMessages::BadArchive.arg(QString::fromLocal8Bit(zip_strerror(z))));
  ZipFile f(zip_fopen_index(z, index, 0));
  if (!f)
    throw AppError(UpdateMessages::BadArchive.arg(QString::fromLocal8Bit(zip_strerror(z))));
  QByteArray data(qsizetype(st.size), Qt::Uninitialized);
  zip_int64_t got = 0;
  while (got < zip_int64_t(st.size)) {
    const zip_int64_t n = zip_fread(f.get(), data.data() + got, st.size - zip_uint64_t(got));
    if (n <= 0)
      throw AppError(UpdateMessages::BadArchive.arg(QString::fromLocal8Bit(zip_strerror(z))));
    got += n;
  }
  return data;
}

bool isHex(const QByteArray &text) {
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

QString joinLines(const QStringList &lines) {
  QStringList shown;
  for (const QString &line : lines.mid(0, 20))
    shown.append(quotedExcerpt(line, 80));
  if (lines.size() > 20)
    shown.append(QStringLiteral("……"));
  return shown.join(QStringLiteral("\r\n"));
}

QString parentOf(const QString &relative) {
  const qsizetype slash = relative.lastIndexOf(u'/');
  return slash < 0 ? QString() : relative.left(slash);
}

// True when `path` lies inside `folder` once links are followed (both must exist).
bool staysInside(const QString &path, const QString &folder) {
  const QString p = QFileInfo(path).canonicalFilePath();
  const QString f = QFileInfo(folder).canonicalFilePath();
  return !p.isEmpty() && !f.isEmpty() && (p == f || p.startsWith(f + u'/'));
}

constexpr Qt::CaseSensitivity PathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

} // namespace

QString signatureUrl(const QString &packageUrl) {
  return packageUrl + QStringLiteral(".sig");
}

QByteArray decodeHex(const QByteArray &text, int bytes, const QString &what) {
  const QByteArray t = text.trimmed();
  if (t.size() != 2 * bytes || !isHex(t))
    throw AppError(UpdateMessages::NotHex.arg(what));
  return QByteArray::fromHex(t);
}

void verifySignature(const QByteArray &archive, const QByteArray &signatureText,
                     const QByteArray &publicKeyHex) {
  if (publicKeyHex.trimmed().isEmpty())
    throw AppError(UpdateMessages::NoPublicKey);
  if (sodium_init() < 0)
    throw AppError(UpdateMessages::SodiumInit);
  const QByteArray key = decodeHex(publicKeyHex, PublicKeyBytes, UpdateMessages::BadPublicKey);
  if (signatureText.size() > MaxSignatureFileBytes)
    throw AppError(UpdateMessages::NotHex.arg(UpdateMessages::BadSignatureFile));
  const QByteArray signature =
      decodeHex(signatureText, SignatureBytes, UpdateMessages::BadSignatureFile);
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(signature.constData()),
                                  reinterpret_cast<const unsigned char *>(archive.constData()),
                                  static_cast<unsigned long long>(archive.size()),
                                  reinterpret_cast<const unsigned char *>(key.constData())) != 0)
    throw AppError(UpdateMessages::SignatureMismatch);
}

QString safeRelativePath(const QString &line) {
  const QString text = line.trimmed();
  if (text.isEmpty() || text.startsWith(u'/') || text.startsWith(u'\\') || text.contains(u':'))
    return {};
  QStringList parts;
  for (const QString &part : QString(text).replace(u'\\', u'/').split(u'/')) {
    if (part.isEmpty() || part == QStringLiteral("."))
      continue;
    // Windows drops trailing dots and blanks of a name, so ".. " and "..." are ".." there.
    bool onlyDotsAndBlanks = true;
    for (const QChar c : part)
      if (c != u'.' && c != u' ')
        onlyDotsAndBlanks = false;
    if (onlyDotsAndBlanks)
      return {};
    for (const QChar c : part)
      if (c.unicode() < 0x20)
        return {};
    parts.append(part);
  }
  return parts.join(u'/');
}

QStringList readFileList(const QByteArray &bytes) {
  QStringList lines;
  for (const QString &line : splitLines(decodeText(bytes).text)) {
    const QString t = line.trimmed();
    if (!t.isEmpty())
      lines.append(t);
  }
  return lines;
}

QStringList installedFileList() {
  QFile file(QStringLiteral(":/UPDATEINI"));
  if (!file.open(QIODevice::ReadOnly))
    return {};
  return readFileList(file.readAll());
}

CheckedPackage checkArchive(const QString &zipPath) {
  ZipArchive z = openArchive(zipPath);
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  CheckedPackage package;
  QSet<QString> files;
  zip_int64_t listIndex = -1;
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString name = entryName(z.get(), zip_uint64_t(i));
    const QString relative = safeRelativePath(name);
    if (relative.isEmpty())
      throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
    package.entries.append(name);
    if (!name.endsWith(u'/'))
      files.insert(PathCase == Qt::CaseInsensitive ? relative.toLower() : relative);
    if (relative.compare(QStringLiteral("update.ini"), Qt::CaseInsensitive) == 0)
      listIndex = i;
  }
  if (listIndex < 0)
    throw AppError(UpdateMessages::NoFileList);
  package.fileLines = readFileList(readEntry(z.get(), zip_uint64_t(listIndex), MaxFileListBytes));

  QStringList unsafe;
  QStringList missing;
  for (const QString &line : package.fileLines) {
    const QString relative = safeRelativePath(line);
    if (relative.isEmpty())
      unsafe.append(line);
    else if (!files.contains(PathCase == Qt::CaseInsensitive ? relative.toLower() : relative))
      missing.append(line);
  }
  if (!unsafe.isEmpty())
    throw AppError(UpdateMessages::UnsafeLines.arg(joinLines(unsafe)));
  if (!missing.isEmpty())
    throw AppError(UpdateMessages::MissingFiles.arg(joinLines(missing)));
  return package;
}

void unpackArchive(const QString &zipPath, const QString &folder) {
  ZipArchive z = openArchive(zipPath);
  QString root = folder;
  if (!root.endsWith(u'/'))
    root += u'/';
  if (!QDir().mkpath(root))
    throw AppError(UpdateMessages::UnpackFailed.arg(QDir::toNativeSeparators(root)));
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString name = entryName(z.get(), zip_uint64_t(i));
    const QString relative = safeRelativePath(name);
    if (relative.isEmpty())
      throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
    const bool isFolder = name.endsWith(u'/');
    const QString folderPart = isFolder ? relative : parentOf(relative);
    const QString target = root + relative;
    // A link left in the folder could carry a file elsewhere; the folder it lands in must
    // still be inside.
    if (!QDir(root).mkpath(folderPart.isEmpty() ? QStringLiteral(".") : folderPart) ||
        !staysInside(root + folderPart, root))
      throw AppError(UpdateMessages::UnpackFailed.arg(quotedExcerpt(name, 80)));
    if (isFolder)
      continue;
    const QByteArray data = readEntry(z.get(), zip_uint64_t(i), zip_uint64_t(1) << 40);
    QFile::remove(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
      throw AppError(UpdateMessages::UnpackFailed.arg(quotedExcerpt(name, 80)));
  }
}

void removeInstalledFiles(const QString &exeFolder, const QStringList &installedFiles) {
  QDir dir(exeFolder);
  for (const QString &line : installedFiles) {
    const QString relative = safeRelativePath(line);
    if (relative.isEmpty())
      continue;
    if (QFileInfo::exists(dir.filePath(relative)))
      QFile::remove(dir.filePath(relative));
    if (const QString parent = parentOf(relative); !parent.isEmpty())
      dir.rmdir(parent); // only when empty
  }
}

InstallResult installFiles(const QString &exeFolder, const QStringList &fileLines,
                           const std::function<bool(const QString &)> &start) {
  InstallResult result;
  QDir dir(exeFolder);
  const QString staging = QStringLiteral("update/");
  for (const QString &line : fileLines) {
    const QString relative = safeRelativePath(line);
    if (relative.isEmpty())
      continue;
    const QString source = dir.filePath(staging + relative);
    const QString target = dir.filePath(relative);
    if (!QFileInfo(source).isFile())
      continue;
    const QString parent = parentOf(relative);
    if (!parent.isEmpty() && (!dir.mkpath(parent) || !staysInside(dir.filePath(parent), exeFolder)))
      continue;
    if (QFileInfo::exists(target) && !QFile::remove(target))
      continue;
    if (!QFile::copy(source, target))
      continue;
    QFile::remove(source);
    if (!parent.isEmpty())
      dir.rmdir(staging + parent);
    result.installed.append(target);
    if (relative.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive)) {
#ifndef Q_OS_WIN
      // Unpacking does not keep file modes.
      QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::ExeOwner |
                                        QFileDevice::ExeGroup | QFileDevice::ExeOther);
#endif
      if (start && start(target))
        result.started.append(target);
    }
  }
  dir.rmdir(QStringLiteral("update"));
  return result;
}

InstallResult installPackage(const QString &exeFolder, const QString &zipPath,
                             const QByteArray &signatureText, const QByteArray &publicKeyHex,
                             const QStringList &installedFiles,
                             const std::function<bool(const QString &)> &start,
                             const std::function<void(int)> &advance,
                             const std::function<bool()> &aborted) {
  const auto isAborted = [&] { return aborted && aborted(); };
  const auto step = [&](int amount) {
    if (advance)
      advance(amount);
  };
  CheckedPackage package;
  try {
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
      throw AppError(UpdateMessages::BadArchive.arg(file.errorString()));
    const QByteArray archive = file.readAll();
    file.close();
    verifySignature(archive, signatureText, publicKeyHex);
    package = checkArchive(zipPath);
    unpackArchive(zipPath, QDir(exeFolder).filePath(QStringLiteral("update")));
  } catch (...) {
    QFile::remove(zipPath);
    throw;
  }
  QFile::remove(zipPath);
  step(450000);
  if (isAborted())
    return {};
  removeInstalledFiles(exeFolder, installedFiles);
  step(450000);
  if (isAborted())
    return {};
  return installFiles(exeFolder, package.fileLines, start);
}

QStringList updateBatchLines(const QString &exePath) {
  // cmd expands "%" even inside quotes; "%%" is one percent sign in a batch file.
  QString quoted = QDir::toNativeSeparators(exePath);
  quoted.replace(u'%', QStringLiteral("%%"));
  quoted = u'"' + quoted + u'"';
  return {QStringLiteral("@echo on"), QStringLiteral(":try"), QStringLiteral("del ") + quoted,
          QStringLiteral("if exist ") + quoted + QStringLiteral(" goto try"),
          QStringLiteral("del %0")};
}

void retireOldExecutable(const QString &exeFolder, const QString &exePath,
                         const QStringList &installed) {
#ifdef Q_OS_WIN
  Q_UNUSED(installed);
  const QString batch = QDir(exeFolder).filePath(QStringLiteral("update.bat"));
  writeTextFile(batch, updateBatchLines(exePath));
  QProcess process;
  process.setProgram(QStringLiteral("cmd.exe"));
  process.setArguments({QStringLiteral("/c"), QDir::toNativeSeparators(batch)});
  process.setWorkingDirectory(exeFolder);
  process.setCreateProcessArgumentsModifier(
      [](QProcess::CreateProcessArguments *args) { args->flags |= CREATE_NO_WINDOW; });
  process.startDetached();
#else
  Q_UNUSED(exeFolder);
  // The old program goes only when the update brought a new one at another path: a package
  // without a program of its own must not leave the folder without any.
  const QString old = QFileInfo(exePath).absoluteFilePath();
  bool newProgram = false;
  for (const QString &path : installed) {
    const QString installedPath = QFileInfo(path).absoluteFilePath();
    if (installedPath == old)
      return;
    if (installedPath.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
      newProgram = true;
  }
  if (newProgram)
    QFile::remove(exePath);
#endif
}

} // namespace UpdatePackage
