#pragma once
// TemporaryDatabaseFile: the packaged formula database written out to a file of our own in the
// temporary folder, for as long as the catalogue is open (SQLite opens a path, not bytes).
//
// The file must never outlive its program and never be mistaken for anyone else's:
//  - its name is "linsuan-db-" and six letters or digits, created exclusively (never an existing
//    file, never through a link), readable by the user only;
//  - an exclusive flock is held on it while the object lives. The kernel drops that lock however
//    the process ends, so a file of ours whose lock is free belongs to a program that was killed;
//  - the destructor removes it, and a constructor that fails removes what it had created;
//  - while it exists its path is registered for removeRegisteredFilesFromSignal(), which a
//    termination-signal handler may call;
//  - removeLeftovers() clears the leftovers of killed programs: our name, a regular file (links
//    are never followed) owned by the user, lock free. Nothing else is ever touched.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <memory>

class QFile;

class TemporaryDatabaseFile {
public:
  // Writes `bytes` into a new file in `folder` (empty: the system's temporary folder). Throws
  // AppError naming what failed, the folder and the system's reason, for example
  // "无法写入临时文件（/tmp）：No space left on device".
  explicit TemporaryDatabaseFile(const QByteArray &bytes, const QString &folder = QString());
  ~TemporaryDatabaseFile();
  TemporaryDatabaseFile(const TemporaryDatabaseFile &) = delete;
  TemporaryDatabaseFile &operator=(const TemporaryDatabaseFile &) = delete;

  const QString &path() const { return m_path; }

  // The system's temporary folder as the files go there. Unlike QDir::tempPath() it is never
  // empty: a TMPDIR that does not exist is kept, so the error names it.
  static QString temporaryFolder();
  // "linsuan-db-" followed by exactly six ASCII letters or digits.
  static bool isOurFileName(const QString &fileName);
  // Removes the leftovers of ours in `folder` (empty: the temporary folder) whose lock is free.
  // Returns how many were removed.
  static int removeLeftovers(const QString &folder = QString());
  // Removes every file of this process that is still registered. Async-signal-safe: it only
  // reads pre-formatted paths and calls unlink(2). The process is expected to end right after.
  static void removeRegisteredFilesFromSignal() noexcept;

private:
  void create(const QString &folder);
  void write(const QByteArray &bytes);
  void release(bool removeFile) noexcept;

  QString m_folder;
  QString m_path;
#ifdef Q_OS_UNIX
  int m_fd = -1;   // holds the lock
  int m_slot = -1; // registration for the signal handlers
#else
  std::unique_ptr<QFile> m_file; // kept open: the system refuses to delete a file in use
#endif
};
