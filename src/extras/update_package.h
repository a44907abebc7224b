#pragma once
// The update package and its installation, without a window.
//
// A package is a zip archive with, at its root, "update.ini" (one path a line, relative to the
// program folder, "\" between folders) and the files it lists. It is signed: an Ed25519 detached
// signature over the archive's bytes, published beside the package as "<package>.sig" (128 hex
// digits), checked against the public key the program is built with. Nothing of a package is
// unpacked before its signature verifies, and nothing is removed or installed before the whole
// package has been checked: every entry name stays inside "update/", every line of update.ini
// stays inside the program folder and names a file the package holds.
//
// Installing then follows the order the program has always used: unpack into "update/", remove
// the files the installed version brought (the list UPDATEINI the program carries), move the
// package's files into place, start the new executables, remove the emptied "update/" folder, and
// leave the old executable to be deleted after the program has ended (update.bat on Windows).
// Errors of a single file while removing or moving are skipped, so one locked file does not stop
// the rest.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace UpdatePackage {

inline constexpr int SignatureBytes = 64;
inline constexpr int PublicKeyBytes = 32;
inline constexpr int SecretKeyBytes = 64;
// A signature file is 128 hex digits; anything much longer is not one.
inline constexpr qsizetype MaxSignatureFileBytes = 4096;

// The address of the signature of the package at `packageUrl`.
QString signatureUrl(const QString &packageUrl);

// Reads a key or signature written as hex digits (blanks around ignored) of `bytes` bytes.
// Throws AppError naming `what` when the text is not that.
QByteArray decodeHex(const QByteArray &text, int bytes, const QString &what);

// Throws AppError unless `signatureText` (the .sig file) is a valid signature of `archive`
// under the public key `publicKeyHex`. An empty key means the build cannot update itself.
void verifySignature(const QByteArray &archive, const QByteArray &signatureText,
                     const QByteArray &publicKeyHex);

// A path of update.ini or UPDATEINI, or an archive entry name, as "/"-separated components
// relative to the folder it belongs in; empty when it would leave that folder (absolute, a drive
// letter or any ":", a ".." component) or names nothing.
QString safeRelativePath(const QString &line);

// The lines of a package file list or of the installed-file list: decoded (a byte-order mark
// selects UTF-8 or UTF-16, else the ANSI code page), trimmed, empty lines skipped.
QStringList readFileList(const QByteArray &bytes);

// The installed-file list the program carries (resource UPDATEINI).
QStringList installedFileList();

// What a checked package holds.
struct CheckedPackage {
  QStringList entries;   // archive entry names, in archive order
  QStringList fileLines; // the lines of its update.ini, as written
};

// Opens the archive at `zipPath` and checks it: every entry name stays inside the folder it is
// unpacked into, update.ini is there, each of its lines stays inside the program folder and
// names a file of the package. Throws AppError naming what is wrong; writes nothing.
CheckedPackage checkArchive(const QString &zipPath);

// Unpacks a checked archive into `folder` (which is made when missing). Throws AppError.
void unpackArchive(const QString &zipPath, const QString &folder);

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

// Installs the downloaded package at `zipPath` (in exeFolder + "update/"): verifies its signature,
// checks it, unpacks it, deletes it, removes `installedFiles`, installs its files. A package
// that fails the signature or the check is deleted and nothing is removed or installed (throws
// AppError). `advance` is called with the progress of each step (450000 after unpacking, 450000
// after the removal); `aborted` is asked between the steps and ends the run early when true.
InstallResult installPackage(const QString &exeFolder, const QString &zipPath,
                             const QByteArray &signatureText, const QByteArray &publicKeyHex,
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
