#include "common/file_saving.h"

#include "common/app_error.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>
#else
#include <filesystem>
#endif

QString systemReasonText(int errnum) {
  switch (errnum) {
  case 0:
    return {};
  case ENOSPC:
    return QStringLiteral("磁盘空间不足");
#ifdef EDQUOT
  case EDQUOT:
    return QStringLiteral("超出了磁盘配额");
#endif
  case EROFS:
    return QStringLiteral("文件系统是只读的");
  case EACCES:
  case EPERM:
    return QStringLiteral("没有写入权限");
  case ENOENT:
    return QStringLiteral("文件夹不存在");
  case ENOTDIR:
    return QStringLiteral("路径中有一项不是文件夹");
  case EISDIR:
    return QStringLiteral("这是一个文件夹");
  case EIO:
    return QStringLiteral("磁盘读写出错");
  case EFBIG:
    return QStringLiteral("文件太大");
  case ENAMETOOLONG:
    return QStringLiteral("文件名太长");
  case EMFILE:
  case ENFILE:
    return QStringLiteral("打开的文件太多");
  case EBUSY:
  case ETXTBSY:
    return QStringLiteral("文件正被占用");
  case ENOMEM:
    return QStringLiteral("内存不足");
  case ELOOP:
    return QStringLiteral("符号链接层数过多");
  default:
    return QStringLiteral("系统错误%1（%2）")
        .arg(errnum)
        .arg(QString::fromLocal8Bit(std::strerror(errnum)));
  }
}

QString saveFailureMessage(const QString &path, SaveStep step, int errnum,
                           const QString &fallbackReason, bool hadOldFile) {
  const QString file = QDir::toNativeSeparators(path);
  QString what;
  switch (step) {
  case SaveStep::Create:
    what = QStringLiteral("无法在文件夹“%1”中创建临时文件以保存“%2”")
               .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()),
                    QFileInfo(path).fileName());
    break;
  case SaveStep::Write:
    what = QStringLiteral("无法写入文件“%1”").arg(file);
    break;
  case SaveStep::Replace:
    what = QStringLiteral("无法用新写的文件替换“%1”").arg(file);
    break;
  }
  QString reason = systemReasonText(errnum);
  if (reason.isEmpty())
    reason = fallbackReason.trimmed();
  if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
    reason = QStringLiteral("原因不明");
  return withSaveOutcome(QStringLiteral("%1：%2").arg(what, reason), hadOldFile);
}

namespace {
const QString OldFileUnchanged = QStringLiteral("原有的文件没有改动。");
const QString NothingWritten = QStringLiteral("没有写入任何文件。");
} // namespace

QString withSaveOutcome(const QString &message, bool hadOldFile) {
  if (message.endsWith(OldFileUnchanged) || message.endsWith(NothingWritten))
    return message;
  QString text = message;
  if (!text.endsWith(u'。') && !text.endsWith(u'！'))
    text += u'。';
  return text + (hadOldFile ? OldFileUnchanged : NothingWritten);
}

AtomicFileSave::AtomicFileSave(const QString &path)
    : m_path(path), m_file(path), m_hadOldFile(QFileInfo::exists(path)) {}

AtomicFileSave::~AtomicFileSave() = default; // an uncommitted QSaveFile removes its temporary

void AtomicFileSave::fail(SaveStep step, int errnum) {
  const QString qtReason = m_file.errorString();
  m_file.cancelWriting();
  throw AppError(saveFailureMessage(m_path, step, errnum, qtReason, m_hadOldFile));
}

void AtomicFileSave::open() {
  errno = 0;
  // Unbuffered: every write reaches the system at once, so its error is the one reported.
  if (!m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    fail(SaveStep::Create, errno);
  errno = 0; // what the steps of a successful open left is no reason for a later failure
}

void AtomicFileSave::write(const QByteArray &bytes) {
  errno = 0;
  checkWritten(m_file.write(bytes) == bytes.size());
}

void AtomicFileSave::checkWritten(bool written) {
  const int errnum = errno;
  if (!written || m_file.error() != QFileDevice::NoError)
    fail(SaveStep::Write, errnum);
}

void AtomicFileSave::commit() {
  errno = 0;
  if (!m_file.commit()) {
    const int errnum = errno;
    fail(m_file.error() == QFileDevice::RenameError ? SaveStep::Replace : SaveStep::Write, errnum);
  }
}

void saveFileAtomically(const QString &path, const QByteArray &bytes) {
  AtomicFileSave save(path);
  save.open();
  save.write(bytes);
  save.commit();
}

void writeWhole(QIODevice &device, const QByteArray &bytes, const QString &path, bool hadOldFile) {
  errno = 0;
  if (device.write(bytes) == bytes.size())
    return;
  const int errnum = errno;
  throw AppError(
      saveFailureMessage(path, SaveStep::Write, errnum, device.errorString(), hadOldFile));
}

FileChangeLock::FileChangeLock(const QString &path, int waitMs)
    : m_lock(new QLockFile(lockFilePath(path))) {
  // A save takes milliseconds: a lock older than a minute was left by a program that hung.
  m_lock->setStaleLockTime(60000);
  errno = 0;
  if (m_lock->tryLock(waitMs))
    return;
  const int errnum = errno;
  const QLockFile::LockError error = m_lock->error();
  delete m_lock;
  m_lock = nullptr;
  const QString file = QDir::toNativeSeparators(path);
  if (error == QLockFile::LockFailedError)
    throw AppError(
        QStringLiteral("文件“%1”正由另一个霖算窗口修改，请稍后再试。原有的文件没有改动。")
            .arg(file));
  const bool refused = errnum == EACCES || errnum == EPERM || errnum == EROFS;
  QString reason = error == QLockFile::PermissionError && !refused ? systemReasonText(EACCES)
                                                                   : systemReasonText(errnum);
  if (reason.isEmpty())
    reason = QStringLiteral("原因不明");
  throw AppError(QStringLiteral("无法在“%1”旁边创建锁文件以修改它：%2。原有的文件没有改动。")
                     .arg(file, reason));
}

FileChangeLock::~FileChangeLock() {
  delete m_lock; // unlocks
}

bool moveFileToTrash(const QString &path, QString *inTrash) {
  // A desktop has the data folder; a fresh account may not, and the trash is made inside it.
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (!dataHome.isEmpty())
    QDir().mkpath(dataHome);
  // The folders Qt makes in the working folder when it misplaces the file; removed again then,
  // unless they were there before.
  const QDir current = QDir::current();
  const bool hadFiles = current.exists(QStringLiteral("files"));
  const bool hadInfo = current.exists(QStringLiteral("info"));
  QString trashed;
  if (!QFile::moveToTrash(path, &trashed))
    return false;
  if (QFileInfo(trashed).isAbsolute()) {
    if (inTrash)
      *inTrash = trashed;
    return true;
  }
  const QFileInfo misplaced(current.absoluteFilePath(trashed));
  if (QFile::rename(misplaced.absoluteFilePath(), path)) {
    const QDir top(QDir::cleanPath(misplaced.absolutePath() + QStringLiteral("/..")));
    QFile::remove(top.filePath(QStringLiteral("info/") + misplaced.fileName() +
                               QStringLiteral(".trashinfo")));
    if (!hadFiles)
      top.rmdir(QStringLiteral("files"));
    if (!hadInfo)
      top.rmdir(QStringLiteral("info"));
  }
  return false;
}

namespace {

const QString OldCopyFolderPrefix = QStringLiteral(".linsuan-old-");

// The trash's record of a file: <trash>/info/NAME.trashinfo for <trash>/files/NAME.
QString trashInfoPath(const QString &inTrash) {
  const QFileInfo file(inTrash);
  return QDir::cleanPath(file.absolutePath() + QStringLiteral("/../info/") + file.fileName() +
                         QStringLiteral(".trashinfo"));
}

// The old file went to the trash from the hidden folder beside the target: the trash is to
// restore it to the target's own path.
void rememberTargetPath(const QString &inTrash, const QString &hiddenFolderName) {
  const QString infoPath = trashInfoPath(inTrash);
  QFile info(infoPath);
  if (!info.open(QIODevice::ReadOnly))
    return;
  QList<QByteArray> lines = info.readAll().split('\n');
  info.close();
  const QByteArray segment = QUrl::toPercentEncoding(hiddenFolderName) + '/';
  for (QByteArray &line : lines) {
    if (!line.startsWith("Path="))
      continue;
    QByteArray value = line.mid(5);
    if (value.startsWith(segment))
      value.remove(0, segment.size());
    else
      value.replace('/' + segment, "/");
    line = "Path=" + value;
  }
  try {
    saveFileAtomically(infoPath, lines.join('\n'));
  } catch (const AppError &) {
    // The file is in the trash all the same; it would merely be restored into a folder of ours.
  }
}

void removeFromTrash(const QString &inTrash) {
  QFile::remove(trashInfoPath(inTrash));
  QFile::remove(inTrash);
}

bool linkOrCopy(const QString &from, const QString &to) {
#ifdef Q_OS_UNIX
  // A second name of the same file: nothing is copied, and the trash gets the file itself.
  if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
    return true;
#endif
  return QFile::copy(from, to);
}

// Renames `from` over an existing `to` in one step.
bool renameOver(const QString &from, const QString &to) {
#ifdef Q_OS_UNIX
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
  std::error_code error;
  std::filesystem::rename(from.toStdWString(), to.toStdWString(), error);
  return !error;
#endif
}

} // namespace

ReplaceOutcome replaceSendingOldToTrash(const QString &fresh, const QString &target,
                                        const std::function<void()> &afterStep) {
  const auto step = [&afterStep] {
    if (afterStep)
      afterStep();
  };
  const QFileInfo old(target);
  if (!old.exists() && !old.isSymLink()) {
    if (!QFile::rename(fresh, target))
      return ReplaceOutcome::RenameFailed;
    step();
    return ReplaceOutcome::Replaced;
  }
  // Files only: a folder or a device in the target's place is left alone.
  if (!old.isFile())
    return ReplaceOutcome::OldNotReplaceable;

  // A second name of the old file, in a hidden folder beside it, goes to the trash; the target's
  // name keeps the old file until the new one is renamed over it. Such folders that a stopped
  // program left empty go first (rmdir removes nothing else).
  const QDir folder = old.dir();
  for (const QString &name :
       folder.entryList({OldCopyFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks))
    if (name.size() == OldCopyFolderPrefix.size() + 6)
      folder.rmdir(name);
  QTemporaryDir hidden(old.dir().filePath(OldCopyFolderPrefix + QStringLiteral("XXXXXX")));
  if (!hidden.isValid())
    return ReplaceOutcome::OldNotReplaceable;
  const QString hiddenName = QFileInfo(hidden.path()).fileName();
  const QString second = QDir(hidden.path()).filePath(old.fileName());
  if (!linkOrCopy(target, second))
    return ReplaceOutcome::OldNotReplaceable;
  step();
  QString inTrash;
  if (!moveFileToTrash(second, &inTrash))
    return ReplaceOutcome::OldNotReplaceable;
  rememberTargetPath(inTrash, hiddenName);
  step();
  if (!renameOver(fresh, target)) {
    // The old file is still the target: its copy in the trash is taken back.
    removeFromTrash(inTrash);
    return ReplaceOutcome::RenameFailed;
  }
  step();
  return ReplaceOutcome::Replaced;
}

namespace {
const QString WorkFolderPrefix = QStringLiteral("linsuan-work-");

// The process id in one of our work folder names, or 0 for any other name.
qint64 workFolderProcess(const QString &name) {
  static const QRegularExpression pattern(
      QStringLiteral("^linsuan-work-([0-9]{1,10})-[A-Za-z0-9]{6}$"));
  const QRegularExpressionMatch match = pattern.match(name);
  return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

bool processRunning(qint64 pid) {
#ifdef Q_OS_UNIX
  if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
    return false;
  return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
#else
  Q_UNUSED(pid);
  return true; // the age alone decides
#endif
}
} // namespace

QString workFolderTemplate(const QString &temporaryFolder) {
  return QDir(temporaryFolder)
      .filePath(WorkFolderPrefix + QString::number(QCoreApplication::applicationPid()) +
                QStringLiteral("-XXXXXX"));
}

namespace {

// The entries of `folder` whose names start with the work folders' prefix. Every run of either
// program looks, and the temporary folder may hold many files: on Unix only the names are read,
// and only those that match are looked at further.
QFileInfoList workFolderCandidates(const QString &folder) {
  QFileInfoList entries;
#ifdef Q_OS_UNIX
  const QDir dir(folder);
  const QByteArray prefix = QFile::encodeName(WorkFolderPrefix);
  if (DIR *stream = ::opendir(QFile::encodeName(folder).constData())) {
    while (const dirent *entry = ::readdir(stream))
      if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
        entries << QFileInfo(dir.filePath(QFile::decodeName(entry->d_name)));
    ::closedir(stream);
  }
#else
  entries = QDir(folder).entryInfoList({WorkFolderPrefix + u'*'}, QDir::Dirs | QDir::Hidden |
                                                                      QDir::NoSymLinks |
                                                                      QDir::NoDotAndDotDot);
#endif
  return entries;
}

} // namespace

int removeStaleWorkFolders(const QString &temporaryFolder) {
  const QFileInfoList entries = workFolderCandidates(temporaryFolder);
  const QDateTime dayAgo = QDateTime::currentDateTimeUtc().addDays(-1);
  const qint64 self = QCoreApplication::applicationPid();
  int removed = 0;
  for (const QFileInfo &entry : entries) {
    const qint64 pid = workFolderProcess(entry.fileName());
    if (pid == 0 || entry.isSymLink() || !entry.isDir())
      continue;
#ifdef Q_OS_UNIX
    if (entry.ownerId() != ::geteuid())
      continue;
#endif
    const bool old = entry.lastModified().toUTC() < dayAgo;
    const bool ended = pid != self && !processRunning(pid);
    if ((old || ended) && QDir(entry.filePath()).removeRecursively())
      ++removed;
  }
  return removed;
}
