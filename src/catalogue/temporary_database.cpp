#include "catalogue/temporary_database.h"

#include "common/app_error.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#ifdef Q_OS_UNIX
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

const QString NamePrefix = QStringLiteral("linsuan-db-");
constexpr int NameSuffixLength = 6;
// Names are random; a clash with an existing file only costs another try.
constexpr int CreateAttempts = 100;

QString randomName() {
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  QString name = NamePrefix;
  for (int i = 0; i < NameSuffixLength; ++i)
    name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
  return name;
}

QString folderText(const QString &folder) {
  return QDir::toNativeSeparators(folder);
}

[[noreturn]] void failCreate(const QString &folder, const QString &reason) {
  throw AppError(QStringLiteral("无法创建临时文件（%1）：%2").arg(folderText(folder), reason));
}

[[noreturn]] void failWrite(const QString &folder, const QString &reason) {
  throw AppError(QStringLiteral("无法写入临时文件（%1）：%2").arg(folderText(folder), reason));
}

} // namespace

QString TemporaryDatabaseFile::temporaryFolder() {
  const QString folder = QDir::tempPath();
  if (!folder.isEmpty())
    return folder;
  // QDir::tempPath() canonicalises, which empties a folder that does not exist; the files would
  // then go to the root folder. Keep the setting so that creating the file fails and says where.
  const QString configured = qEnvironmentVariable("TMPDIR");
  return QDir::cleanPath(configured.isEmpty() ? QStringLiteral("/tmp") : configured);
}

bool TemporaryDatabaseFile::isOurFileName(const QString &fileName) {
  if (fileName.size() != NamePrefix.size() + NameSuffixLength || !fileName.startsWith(NamePrefix))
    return false;
  for (qsizetype i = NamePrefix.size(); i < fileName.size(); ++i) {
    const char16_t c = fileName[i].unicode();
    if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9')))
      return false;
  }
  return true;
}

TemporaryDatabaseFile::TemporaryDatabaseFile(const QByteArray &bytes, const QString &folder)
    : m_folder(folder.isEmpty() ? temporaryFolder() : QDir::cleanPath(folder)) {
  create(m_folder);
  try {
    write(bytes);
  } catch (...) {
    release(true);
    throw;
  }
}

TemporaryDatabaseFile::~TemporaryDatabaseFile() {
  release(true);
}

#ifdef Q_OS_UNIX

namespace {

// The paths a signal handler removes. A slot is filled while Claimed and handed to the handlers
// by the store of Armed; the handlers read nothing else.
enum SlotState : int { Free, Claimed, Armed };
constexpr int SlotCount = 64;
constexpr int PathCapacity = 4096;
struct Slot {
  std::atomic<int> state{Free};
  char path[PathCapacity];
};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handlers read the slot states");
Slot registeredPaths[SlotCount];

int claimSlot() {
  for (int i = 0; i < SlotCount; ++i) {
    int expected = Free;
    if (registeredPaths[i].state.compare_exchange_strong(expected, Claimed))
      return i;
  }
  return -1;
}

// Keeps the termination signals away from this thread while a file comes into being or goes, so
// that a handler never sees it existing but not registered.
class TerminationSignalsHeld {
public:
  TerminationSignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
      sigaddset(&set, signalNumber);
    pthread_sigmask(SIG_BLOCK, &set, &m_previous);
  }
  ~TerminationSignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
  TerminationSignalsHeld(const TerminationSignalsHeld &) = delete;
  TerminationSignalsHeld &operator=(const TerminationSignalsHeld &) = delete;

private:
  sigset_t m_previous;
};

bool sameFile(const struct stat &a, const struct stat &b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The name still leads to the file open as `fd`, and not through a link.
bool nameLeadsTo(const QByteArray &path, int fd) {
  struct stat byName {};
  struct stat byHandle {};
  return ::lstat(path.constData(), &byName) == 0 && ::fstat(fd, &byHandle) == 0 &&
         sameFile(byName, byHandle);
}

} // namespace

void TemporaryDatabaseFile::create(const QString &folder) {
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    const QString path = folder + u'/' + randomName();
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.size() >= PathCapacity)
      failCreate(folder, qt_error_string(ENAMETOOLONG));
    const int slot = claimSlot();
    if (slot < 0)
      failCreate(folder, QStringLiteral("同时打开的临时文件过多"));
    std::memcpy(registeredPaths[slot].path, encoded.constData(), size_t(encoded.size()) + 1);
    int fd = -1;
    int error = 0;
    {
      const TerminationSignalsHeld held;
      fd = ::open(encoded.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      error = errno;
      if (fd >= 0)
        registeredPaths[slot].state.store(Armed, std::memory_order_release);
    }
    if (fd < 0) {
      registeredPaths[slot].state.store(Free);
      if (error == EEXIST)
        continue;
      failCreate(folder, qt_error_string(error));
    }
    m_fd = fd;
    m_slot = slot;
    m_path = path;

    // Waits: another program clearing leftovers may hold the lock for a moment while it looks.
    int locked = 0;
    while ((locked = ::flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (locked != 0) {
      const int lockError = errno;
      release(true);
      failCreate(folder, qt_error_string(lockError));
    }
    // If that program saw the file before it was locked, it removed it: take another name.
    if (nameLeadsTo(encoded, fd))
      return;
    release(false);
  }
  failCreate(folder, qt_error_string(EEXIST));
}

void TemporaryDatabaseFile::write(const QByteArray &bytes) {
  const char *data = bytes.constData();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(m_fd, data, size_t(left));
    if (written < 0) {
      if (errno == EINTR)
        continue;
      failWrite(m_folder, qt_error_string(errno));
    }
    // A file system that takes nothing without saying why is as good as full.
    if (written == 0)
      failWrite(m_folder, qt_error_string(ENOSPC));
    data += written;
    left -= written;
  }
}

void TemporaryDatabaseFile::release(bool removeFile) noexcept {
  if (m_fd < 0)
    return;
  {
    const TerminationSignalsHeld held;
    const QByteArray encoded = QFile::encodeName(m_path);
    // Only our own file goes, never one that has taken its name since.
    if (removeFile && nameLeadsTo(encoded, m_fd))
      ::unlink(encoded.constData());
    registeredPaths[m_slot].state.store(Free, std::memory_order_release);
  }
  ::close(m_fd); // drops the lock
  m_fd = -1;
  m_slot = -1;
  m_path.clear();
}

void TemporaryDatabaseFile::removeRegisteredFilesFromSignal() noexcept {
  for (Slot &slot : registeredPaths)
    if (slot.state.load(std::memory_order_acquire) == Armed)
      ::unlink(slot.path);
}

int TemporaryDatabaseFile::removeLeftovers(const QString &folder) {
  const QString dir = folder.isEmpty() ? temporaryFolder() : QDir::cleanPath(folder);
  const QByteArray encodedDir = QFile::encodeName(dir);
  // Read directly: the temporary folder may hold many files, and only the names matter here.
  QByteArrayList names;
  if (DIR *stream = ::opendir(encodedDir.constData())) {
    const QByteArray prefix = NamePrefix.toLatin1();
    while (const dirent *entry = ::readdir(stream))
      if (std::strncmp(entry->d_name, prefix.constData(), size_t(prefix.size())) == 0)
        names << QByteArray(entry->d_name);
    ::closedir(stream);
  }
  int removed = 0;
  for (const QByteArray &name : names) {
    if (!isOurFileName(QString::fromLatin1(name)))
      continue;
    const QByteArray path = encodedDir + '/' + name;
    // Looked at before it is opened: no links, devices or pipes, and only the user's own files.
    struct stat byName {};
    if (::lstat(path.constData(), &byName) != 0 || !S_ISREG(byName.st_mode) ||
        byName.st_uid != ::geteuid())
      continue;
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      continue;
    struct stat byHandle {};
    // A free lock means its program has ended; the name is checked again under the lock, since
    // the file is removed by name.
    if (::fstat(fd, &byHandle) == 0 && sameFile(byName, byHandle) &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && nameLeadsTo(path, fd) &&
        ::unlink(path.constData()) == 0)
      ++removed;
    ::close(fd);
  }
  return removed;
}

#else

// Elsewhere the open file is the lock: the system refuses to delete a file another program has
// open, so removing a leftover simply fails while its program runs.

void TemporaryDatabaseFile::create(const QString &folder) {
  for (int attempt = 0; attempt < CreateAttempts; ++attempt) {
    auto file = std::make_unique<QFile>(folder + u'/' + randomName());
    if (file->open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
      file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
      m_path = file->fileName();
      m_file = std::move(file);
      return;
    }
    if (!file->exists())
      failCreate(folder, file->errorString());
  }
  failCreate(folder, QStringLiteral("File exists"));
}

void TemporaryDatabaseFile::write(const QByteArray &bytes) {
  if (m_file->write(bytes) != bytes.size() || !m_file->flush())
    failWrite(m_folder, m_file->errorString());
}

void TemporaryDatabaseFile::release(bool removeFile) noexcept {
  if (!m_file)
    return;
  m_file->close();
  if (removeFile)
    QFile::remove(m_path);
  m_file.reset();
  m_path.clear();
}

void TemporaryDatabaseFile::removeRegisteredFilesFromSignal() noexcept {}

int TemporaryDatabaseFile::removeLeftovers(const QString &folder) {
  const QString dir = folder.isEmpty() ? temporaryFolder() : QDir::cleanPath(folder);
  int removed = 0;
  const QFileInfoList entries =
      QDir(dir).entryInfoList({NamePrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
  for (const QFileInfo &entry : entries)
    if (isOurFileName(entry.fileName()) && QFile::remove(entry.filePath()))
      ++removed;
  return removed;
}

#endif
