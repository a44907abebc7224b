#include "update/update_package.h"

#include "common/app_error.h"
#include "common/text_file.h"
#include "update/update_answer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

QByteArray decodeHex(const QByteArray &text, int bytes, const QString &what) {
  const QByteArray t = text.trimmed();
  if (t.size() != 2 * bytes || !isHex(t))
    throw AppError(UpdateMessages::NotHex.arg(what));
  return QByteArray::fromHex(t);
}

void verifySignature(const QByteArray &data, const QByteArray &signatureText,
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
                                  reinterpret_cast<const unsigned char *>(data.constData()),
                                  static_cast<unsigned long long>(data.size()),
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

namespace {

[[noreturn]] void manifestInvalid(const QString &why) {
  throw AppError(UpdateMessages::ManifestInvalid.arg(why));
}

QString pathKey(const QString &relative) {
  return PathCase == Qt::CaseInsensitive ? relative.toLower() : relative;
}

} // namespace

Manifest parseManifest(const QByteArray &text) {
  if (text.size() > MaxManifestBytes)
    manifestInvalid(QStringLiteral("过长"));
  QList<QByteArray> lines = text.split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  if (lines.isEmpty() || lines.first() != ManifestHeader)
    manifestInvalid(QStringLiteral("第1行不是清单标记"));
  Manifest manifest;
  bool haveVersion = false;
  QSet<QString> names;
  qint64 total = 0;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QByteArray &line = lines[i];
    const QString where = QStringLiteral("第%1行").arg(i + 1);
    if (line.startsWith("version ")) {
      double v = 0;
      const QString version = QString::fromUtf8(line.mid(8));
      if (haveVersion || version.trimmed() != version || !parseVersion(version, v))
        manifestInvalid(where + QStringLiteral("的版本号"));
      manifest.version = version;
      haveVersion = true;
      continue;
    }
    if (!line.startsWith("file "))
      manifestInvalid(where);
    // "file " + 64 hex digits + " " + size + " " + name
    const QByteArray rest = line.mid(5);
    const qsizetype sizeEnd = rest.indexOf(' ', 65);
    if (rest.size() < 67 || rest[64] != ' ' || sizeEnd < 0)
      manifestInvalid(where);
    const QByteArray hash = rest.left(64);
    if (!isHex(hash))
      manifestInvalid(where + QStringLiteral("的校验值"));
    const QByteArray sizeText = rest.mid(65, sizeEnd - 65);
    bool ok = !sizeText.isEmpty() && sizeText.size() <= 12;
    for (const char c : sizeText)
      ok = ok && c >= '0' && c <= '9';
    const qint64 size = ok ? sizeText.toLongLong(&ok) : -1;
    if (!ok || size < 0 || size > MaxUnpackedBytes)
      manifestInvalid(where + QStringLiteral("的文件大小"));
    const QString rawName = QString::fromUtf8(rest.mid(sizeEnd + 1));
    const QString name = safeRelativePath(rawName);
    if (name.isEmpty() || name != rawName || rawName.endsWith(u'/'))
      manifestInvalid(where + QStringLiteral("的文件名"));
    if (name == ManifestName || name == ManifestSignatureName)
      manifestInvalid(where + QStringLiteral("的文件名"));
    if (names.contains(pathKey(name)))
      manifestInvalid(where + QStringLiteral("的文件名重复"));
    names.insert(pathKey(name));
    total += size;
    if (total > MaxUnpackedBytes)
      manifestInvalid(QStringLiteral("文件总大小超过%1 MB").arg(MaxUnpackedBytes / (1024 * 1024)));
    if (manifest.files.size() >= MaxManifestFiles)
      manifestInvalid(QStringLiteral("文件过多"));
    manifest.files.append({name, size, QByteArray::fromHex(hash)});
  }
  if (!haveVersion)
    manifestInvalid(QStringLiteral("没有版本号"));
  return manifest;
}

QByteArray writeManifest(const Manifest &manifest) {
  QByteArray text = ManifestHeader + '\n';
  text += "version " + manifest.version.toUtf8() + '\n';
  for (const ManifestFile &f : manifest.files)
    text += "file " + f.sha256.toHex() + ' ' + QByteArray::number(f.size) + ' ' + f.name.toUtf8() +
            '\n';
  return text;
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

namespace {

// The index of the entry named `name` at the archive's root, or -1.
zip_int64_t findEntry(zip_t *z, const QString &name) {
  const zip_int64_t count = zip_get_num_entries(z, 0);
  zip_int64_t found = -1;
  for (zip_int64_t i = 0; i < count; ++i)
    if (entryName(z, zip_uint64_t(i)) == name) {
      // Two entries of one name would let the checked one differ from the unpacked one.
      if (found >= 0)
        throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
      found = i;
    }
  return found;
}

} // namespace

SignedManifest readSignedManifest(const QString &zipPath) {
  ZipArchive z = openArchive(zipPath);
  const zip_int64_t text = findEntry(z.get(), ManifestName);
  const zip_int64_t signature = findEntry(z.get(), ManifestSignatureName);
  if (text < 0 || signature < 0)
    throw AppError(UpdateMessages::NoManifest);
  SignedManifest out;
  try {
    out.text = readEntry(z.get(), zip_uint64_t(text), MaxManifestBytes);
  } catch (const AppError &) {
    throw AppError(UpdateMessages::ManifestInvalid.arg(QStringLiteral("无法读取或过长")));
  }
  try {
    out.signature = readEntry(z.get(), zip_uint64_t(signature), MaxSignatureFileBytes);
  } catch (const AppError &) {
    throw AppError(UpdateMessages::NotHex.arg(UpdateMessages::BadSignatureFile));
  }
  return out;
}

Manifest verifyPackage(const QString &zipPath, const QByteArray &publicKeyHex,
                       const QString &currentVersion) {
  if (publicKeyHex.trimmed().isEmpty())
    throw AppError(UpdateMessages::NoPublicKey);
  const SignedManifest signedManifest = readSignedManifest(zipPath);
  verifySignature(signedManifest.text, signedManifest.signature, publicKeyHex);
  const Manifest manifest = parseManifest(signedManifest.text);
  if (!isNewerVersion(manifest.version, currentVersion))
    throw AppError(UpdateMessages::NotNewer.arg(manifest.version, currentVersion));
  return manifest;
}

CheckedPackage checkArchive(const QString &zipPath, const Manifest &manifest) {
  ZipArchive z = openArchive(zipPath);
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  QHash<QString, qint64> listed;
  for (const ManifestFile &f : manifest.files)
    listed.insert(pathKey(f.name), f.size);
  CheckedPackage package;
  QSet<QString> files;
  zip_int64_t listIndex = -1;
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString name = entryName(z.get(), zip_uint64_t(i));
    const QString relative = safeRelativePath(name);
    if (relative.isEmpty())
      throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
    package.entries.append(name);
    if (name.endsWith(u'/'))
      continue;
    if (relative == ManifestName || relative == ManifestSignatureName)
      continue;
    const QString key = pathKey(relative);
    const auto it = listed.constFind(key);
    if (it == listed.constEnd())
      throw AppError(UpdateMessages::NotListed.arg(quotedExcerpt(name, 80)));
    if (files.contains(key))
      throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
        st.size != zip_uint64_t(*it))
      throw AppError(UpdateMessages::FileTampered.arg(quotedExcerpt(name, 80)));
    files.insert(key);
    if (relative.compare(QStringLiteral("update.ini"), Qt::CaseInsensitive) == 0)
      listIndex = i;
  }
  for (const ManifestFile &f : manifest.files)
    if (!files.contains(pathKey(f.name)))
      throw AppError(UpdateMessages::NotInArchive.arg(quotedExcerpt(f.name, 80)));
  if (listIndex < 0)
    throw AppError(UpdateMessages::NoFileList);
  package.fileLines = readFileList(readEntry(z.get(), zip_uint64_t(listIndex), MaxFileListBytes));

  QStringList unsafe;
  QStringList missing;
  for (const QString &line : package.fileLines) {
    const QString relative = safeRelativePath(line);
    if (relative.isEmpty())
      unsafe.append(line);
    else if (!files.contains(pathKey(relative)))
      missing.append(line);
  }
  if (!unsafe.isEmpty())
    throw AppError(UpdateMessages::UnsafeLines.arg(joinLines(unsafe)));
  if (!missing.isEmpty())
    throw AppError(UpdateMessages::MissingFiles.arg(joinLines(missing)));
  return package;
}

namespace {

// What one unpacking made, so that a failure can take it back.
class UnpackRecord {
public:
  ~UnpackRecord() {
    if (m_committed)
      return;
    for (auto it = m_files.crbegin(); it != m_files.crend(); ++it)
      QFile::remove(*it);
    for (auto it = m_folders.crbegin(); it != m_folders.crend(); ++it)
      QDir().rmdir(*it);
  }
  // Makes `folder` (absolute) and every missing folder above it, noting each one made.
  bool makeFolder(const QString &folder) {
    QStringList missing;
    QString path = QDir::cleanPath(folder);
    while (!path.isEmpty() && !QFileInfo::exists(path)) {
      missing.prepend(path);
      const QString parent = QFileInfo(path).path();
      if (parent == path)
        break;
      path = parent;
    }
    for (const QString &m : missing) {
      if (!QDir().mkdir(m))
        return false;
      m_folders.append(m);
    }
    return QFileInfo(folder).isDir();
  }
  void fileWritten(const QString &path) { m_files.append(path); }
  void commit() { m_committed = true; }

private:
  QStringList m_files;
  QStringList m_folders;
  bool m_committed = false;
};

// Streams entry `index` into `target`, hashing it; true when it is `expected` exactly.
bool unpackEntry(zip_t *z, zip_uint64_t index, const ManifestFile &expected, QSaveFile &out) {
  ZipFile f(zip_fopen_index(z, index, 0));
  if (!f)
    throw AppError(UpdateMessages::BadArchive.arg(QString::fromLocal8Bit(zip_strerror(z))));
  QCryptographicHash hash(QCryptographicHash::Sha256);
  QByteArray buffer(64 * 1024, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    const zip_int64_t n = zip_fread(f.get(), buffer.data(), zip_uint64_t(buffer.size()));
    if (n < 0)
      return false; // a damaged entry (its CRC or its data) is not the signed file
    if (n == 0)
      break;
    total += n;
    if (total > expected.size)
      return false;
    hash.addData(QByteArrayView(buffer.constData(), qsizetype(n)));
    if (out.write(buffer.constData(), n) != n)
      throw AppError(UpdateMessages::UnpackFailed.arg(QDir::toNativeSeparators(out.fileName())));
  }
  return total == expected.size && hash.result() == expected.sha256;
}

} // namespace

void unpackArchive(const QString &zipPath, const QString &folder, const Manifest &manifest) {
  ZipArchive z = openArchive(zipPath);
  QHash<QString, ManifestFile> listed;
  for (const ManifestFile &f : manifest.files)
    listed.insert(pathKey(f.name), f);
  QString root = QDir(folder).absolutePath();
  if (!root.endsWith(u'/'))
    root += u'/';
  UnpackRecord record;
  if (!record.makeFolder(root))
    throw AppError(UpdateMessages::UnpackFailed.arg(QDir::toNativeSeparators(root)));
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const QString name = entryName(z.get(), zip_uint64_t(i));
    const QString relative = safeRelativePath(name);
    if (relative.isEmpty())
      throw AppError(UpdateMessages::UnsafeEntry.arg(quotedExcerpt(name, 80)));
    const bool isFolder = name.endsWith(u'/');
    if (!isFolder && (relative == ManifestName || relative == ManifestSignatureName))
      continue; // checked already; not installed
    const QString folderPart = isFolder ? relative : parentOf(relative);
    const QString target = root + relative;
    // A link left in the folder could carry a file elsewhere; the folder it lands in must
    // still be inside.
    if (!record.makeFolder(folderPart.isEmpty() ? root : root + folderPart) ||
        !staysInside(root + folderPart, root))
      throw AppError(UpdateMessages::UnpackFailed.arg(quotedExcerpt(name, 80)));
    if (isFolder)
      continue;
    const auto it = listed.constFind(pathKey(relative));
    if (it == listed.constEnd())
      throw AppError(UpdateMessages::NotListed.arg(quotedExcerpt(name, 80)));
    QFile::remove(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
      throw AppError(UpdateMessages::UnpackFailed.arg(quotedExcerpt(name, 80)));
    if (!unpackEntry(z.get(), zip_uint64_t(i), *it, out)) {
      out.cancelWriting();
      throw AppError(UpdateMessages::FileTampered.arg(quotedExcerpt(name, 80)));
    }
    if (!out.commit())
      throw AppError(UpdateMessages::UnpackFailed.arg(quotedExcerpt(name, 80)));
    record.fileWritten(target);
  }
  record.commit();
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
                             const QByteArray &publicKeyHex, const QString &currentVersion,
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
    if (QFileInfo(zipPath).size() > MaxPackageBytes)
      throw AppError(UpdateMessages::PackageTooLarge.arg(MaxPackageBytes / (1024 * 1024)));
    const Manifest manifest = verifyPackage(zipPath, publicKeyHex, currentVersion);
    package = checkArchive(zipPath, manifest);
    unpackArchive(zipPath, QDir(exeFolder).filePath(QStringLiteral("update")), manifest);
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
