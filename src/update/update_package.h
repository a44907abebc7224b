#pragma once
// The update package and its installation, without a window.
//
// A package is a zip archive with, at its root, "update.ini" (one path a line, relative to the
// program folder, "\" between folders), the files it lists, and its signed manifest:
//
//   update.manifest      UTF-8, "\n" between lines:
//                          linsuan-update-manifest 1
//                          version 2.36
//                          file <SHA-256, 64 hex digits> <bytes> <entry name>   (one a file)
//   update.manifest.sig  the Ed25519 detached signature of update.manifest (128 hex digits),
//                        checked against the public key the program is built with.
//
// The signature thus covers the version together with every byte that is installed. A package
// is refused unless its signed version is newer than the running program (so an old signed
// package cannot be replayed over a newer one), every file entry is listed in the manifest with
// its size, and every listed file is there. Each file is hashed while it is unpacked; a file
// whose hash or size differs ends the unpacking and everything unpacked so far is removed again,
// so a refused package leaves nothing in "update/". Nothing is removed or installed before the
// whole package has been unpacked and checked: every entry name stays inside "update/", every
// line of update.ini stays inside the program folder and names a file the package holds.
//
// Sizes are capped, so that a hostile server cannot fill the disk or the memory: the package
// itself (MaxPackageBytes, enforced while downloading), the files it unpacks to
// (MaxUnpackedBytes together), the manifest and its signature.
//
// Installing then follows the order the program has always used: unpack into "update/", remove
// the files the installed version brought (the list UPDATEINI the program carries), move the
// package's files into place, start the new executables, remove the emptied "update/" folder, and
// leave the old executable to be deleted after the program has ended (update.bat on Windows).
// Errors of a single file while removing or moving are skipped, so one locked file does not stop
// the rest.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace UpdatePackage {

inline constexpr int SignatureBytes = 64;
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SecretKeyBytes = 64;
// A signature is 128 hex digits; anything much longer is not one.
inline constexpr qsizetype MaxSignatureFileBytes = 4096;
// A release holds the program and a few pictures (a few MB); the caps leave ample room.
inline constexpr qint64 MaxPackageBytes = qint64(128) * 1024 * 1024;
inline constexpr qint64 MaxUnpackedBytes = qint64(512) * 1024 * 1024;
inline constexpr qsizetype MaxManifestBytes = 1024 * 1024;
inline constexpr int MaxManifestFiles = 10000;

inline const QString ManifestName = QStringLiteral("update.manifest");
inline const QString ManifestSignatureName = QStringLiteral("update.manifest.sig");
inline const QByteArray ManifestHeader = QByteArrayLiteral("linsuan-update-manifest 1");

// Reads a key or signature written as hex digits (blanks around ignored) of `bytes` bytes.
// Throws AppError naming `what` when the text is not that.
QByteArray decodeHex(const QByteArray &text, int bytes, const QString &what);

// Throws AppError unless `signatureText` (128 hex digits) is a valid signature of `data` under
// the public key `publicKeyHex`. An empty key means the build cannot update itself.
void verifySignature(const QByteArray &data, const QByteArray &signatureText,
                     const QByteArray &publicKeyHex);

struct ManifestFile {
  QString name;      // the entry name, "/" between folders, as safeRelativePath gives it
  qint64 size = 0;   // bytes once unpacked
  QByteArray sha256; // 32 bytes
};
struct Manifest {
  QString version;
  QList<ManifestFile> files;
};

// Reads the manifest text described above. Throws AppError (ManifestInvalid) for anything else:
// a wrong first line, no or two versions, a version that is not a number, a bad hash or size,
// an unsafe or repeated name, more than MaxManifestFiles files or MaxUnpackedBytes in all.
Manifest parseManifest(const QByteArray &text);

// The manifest text of `files` at `version` (what the release tool signs).
QByteArray writeManifest(const Manifest &manifest);

// A path of update.ini or UPDATEINI, or an archive entry name, as "/"-separated components
// relative to the folder it belongs in; empty when it would leave that folder (absolute, a drive
// letter or any ":", a ".." component) or names nothing.
QString safeRelativePath(const QString &line);

// The lines of a package file list or of the installed-file list: decoded (a byte-order mark
// selects UTF-8 or UTF-16, else the ANSI code page), trimmed, empty lines skipped.
QStringList readFileList(const QByteArray &bytes);

// The installed-file list the program carries (resource UPDATEINI).
QStringList installedFileList();

// The manifest and its signature as the archive at `zipPath` holds them (each capped).
struct SignedManifest {
  QByteArray text;
  QByteArray signature;
};
SignedManifest readSignedManifest(const QString &zipPath);

// Verifies the signed manifest of the archive at `zipPath` and returns it; refuses (AppError) a
// package whose signed version is not newer than `currentVersion`.
Manifest verifyPackage(const QString &zipPath, const QByteArray &publicKeyHex,
                       const QString &currentVersion);

// What a checked package holds.
struct CheckedPackage {
  QStringList entries;   // archive entry names, in archive order
  QStringList fileLines; // the lines of its update.ini, as written
};

// Opens the archive at `zipPath` and checks it against `manifest`: every entry name stays inside
// the folder it is unpacked into and is listed with the size it has, every listed file is there,
// update.ini is there, each of its lines stays inside the program folder and names a file of the
// package. Throws AppError naming what is wrong; writes nothing.
CheckedPackage checkArchive(const QString &zipPath, const Manifest &manifest);

// Unpacks a checked archive into `folder` (which is made when missing), hashing every file as it
// is written. A file that is not what `manifest` says, or any other failure, removes every file
// and folder this call made and throws AppError.
void unpackArchive(const QString &zipPath, const QString &folder, const Manifest &manifest);

// Deletes exeFolder + line for each line of `installedFiles`, then the line's folder when it
// is left empty. Errors of a line are skipped.
void removeInstalledFiles(const QString &exeFolder, const QStringList &installedFiles);

struct InstallResult {
  QStringList installed; // program-folder paths (absolute) of the files put in place
  QStringList started;   // the executables among them that were started
};

// Moves exeFolder + "update/" + line over exeFolder + line for every line, removing the emptied
// source folders; starts each installed file whose extension is ".exe" (any case) with `start`.
// Errors of a line are skipped. Finally removes exeFolder + "update" when it is empty.
InstallResult installFiles(const QString &exeFolder, const QStringList &fileLines,
                           const std::function<bool(const QString &)> &start);

// Installs the downloaded package at `zipPath` (in exeFolder + "update/"): verifies its size,
// its signed manifest and its version against `currentVersion`, checks it, unpacks it, deletes
// it, removes `installedFiles`, installs its files. A package that fails any of this is deleted,
// leaves nothing unpacked, and nothing is removed or installed (throws AppError). `advance` is
// called with the progress of each step (450000 after unpacking, 450000 after the removal);
// `aborted` is asked between the steps and ends the run early when true.
InstallResult installPackage(const QString &exeFolder, const QString &zipPath,
                             const QByteArray &publicKeyHex, const QString &currentVersion,
                             const QStringList &installedFiles,
                             const std::function<bool(const QString &)> &start,
                             const std::function<void(int)> &advance,
                             const std::function<bool()> &aborted);

// The five lines of update.bat for the executable at `exePath` (a native path).
QStringList updateBatchLines(const QString &exePath);

// Leaves the old executable to go once the program has ended. On Windows: writes update.bat
// into `exeFolder` and starts it with a hidden window. Elsewhere a running executable can be
// deleted at once: deletes it when the update installed a new program (".exe") at another path,
// and never when it has just put a new file at that very path.
void retireOldExecutable(const QString &exeFolder, const QString &exePath,
                         const QStringList &installed);

} // namespace UpdatePackage

namespace UpdateMessages {
inline const QString NoPublicKey =
    QStringLiteral("本程序没有设置升级签名公钥，不能自动升级，请到网站下载新版本");
inline const QString BadPublicKey = QStringLiteral("升级签名公钥");
inline const QString BadSignatureFile = QStringLiteral("升级包签名");
inline const QString NoManifest =
    QStringLiteral("升级包中缺少签名清单，可能是旧格式或被篡改的升级包，已拒绝此升级包");
// "%1" says what is wrong.
inline const QString ManifestInvalid = QStringLiteral("升级包签名清单无效（%1），已拒绝此升级包");
// "%1" is the package's signed version, "%2" the running one.
inline const QString NotNewer =
    QStringLiteral("升级包的版本%1不比正在使用的版本%2新，可能是旧升级包被重放，已拒绝此升级包");
// "%1" is the size in MB allowed.
inline const QString PackageTooLarge =
    QStringLiteral("升级包超过%1 MB，不是有效的升级包，已拒绝此升级包");
// "%1" is the entry name (shortened).
inline const QString NotListed =
    QStringLiteral("升级包中的文件\"%1\"不在签名清单中，已拒绝此升级包");
inline const QString NotInArchive =
    QStringLiteral("签名清单列出的文件\"%1\"不在升级包中，已拒绝此升级包");
inline const QString FileTampered =
    QStringLiteral("升级包中的文件\"%1\"与签名清单不符，升级包可能已被篡改，已拒绝此升级包");
// "%1" names what the hex text should have been.
inline const QString NotHex = QStringLiteral("%1格式不对");
inline const QString SignatureMismatch =
    QStringLiteral("升级包签名验证失败，升级包可能已被篡改，已删除，未做任何更改");
inline const QString SodiumInit = QStringLiteral("无法初始化签名校验");
// "%1" is the error text of the archive library.
inline const QString BadArchive = QStringLiteral("升级包无法打开：%1");
// "%1" is the entry name (shortened).
inline const QString UnsafeEntry =
    QStringLiteral("升级包中的文件\"%1\"会解压到升级文件夹以外，已拒绝此升级包");
inline const QString NoFileList = QStringLiteral("升级包中缺少文件列表update.ini");
// "%1" lists the lines (one a line).
inline const QString UnsafeLines =
    QStringLiteral("升级包文件列表update.ini中的以下行指向程序文件夹以外，已拒绝此升级包：\r\n%1");
inline const QString MissingFiles =
    QStringLiteral("升级包中缺少文件列表update.ini列出的以下文件，已拒绝此升级包：\r\n%1");
// "%1" names the file.
inline const QString UnpackFailed = QStringLiteral("无法解压升级包中的文件\"%1\"");
} // namespace UpdateMessages
