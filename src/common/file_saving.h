#pragma once
// Saving a user's file so that it is never lost or left half-written, and saying plainly why a
// save failed.
//
// Every file the program writes for the user goes through AtomicFileSave: the new content is
// written into a temporary file beside the target and only a complete file is renamed over it
// (QSaveFile). At every moment the target's name holds the old file or the new one, whatever
// happens on the way — a full disk, a read-only folder, a killed program.
//
// A failure says what failed (creating the temporary file, writing, putting the new file in
// place), on which file, the system's reason in Chinese ("磁盘空间不足") and that the old file is
// unchanged (or that nothing was written when there was none).
//
// FileChangeLock serialises the read-modify-write of a file that several windows of the program
// change (the custom formulas, the custom pipes): a QLockFile beside it.
#include <QSaveFile>
#include <QString>
#include <functional>

class QIODevice;
class QLockFile;

// The system's reason for the error number `errnum` (errno), in Chinese: "磁盘空间不足",
// "文件系统是只读的", "没有写入权限" …; for a number without a text of ours, the system's own
// text. Empty for 0.
QString systemReasonText(int errnum);

// What a save failed at.
enum class SaveStep { Create, Write, Replace };

// The message for a save of `path` that failed at `step`: what failed and where, the reason
// (systemReasonText of `errnum`, else `fallbackReason`, else a plain "原因不明"), and whether the
// old file is unchanged (`hadOldFile`) or nothing was written.
QString saveFailureMessage(const QString &path, SaveStep step, int errnum,
                           const QString &fallbackReason, bool hadOldFile);

// `message` about a save that failed before anything was put in the target's place, ending with
// whether the old file is unchanged or nothing was written (unless it says so already).
QString withSaveOutcome(const QString &message, bool hadOldFile);

// One save of a file: open(), write into device(), commit(). Any step that fails throws AppError
// with saveFailureMessage and the temporary file is removed; nothing is written over the target
// until commit() succeeds. Writes are unbuffered, so the system's reason of a failing write is
// the one reported.
class AtomicFileSave {
public:
  explicit AtomicFileSave(const QString &path);
  ~AtomicFileSave();
  AtomicFileSave(const AtomicFileSave &) = delete;
  AtomicFileSave &operator=(const AtomicFileSave &) = delete;

  void open();
  QIODevice &device() { return m_file; }
  void write(const QByteArray &bytes);
  // For writers that write into device() themselves (an image encoder): call with what they
  // returned; false throws the message of a failed write.
  void checkWritten(bool written);
  void commit();

private:
  [[noreturn]] void fail(SaveStep step, int errnum);

  QString m_path;
  QSaveFile m_file;
  bool m_hadOldFile = false;
};

// Writes `bytes` to `path` through AtomicFileSave.
void saveFileAtomically(const QString &path, const QByteArray &bytes);

// Writes bytes into `device` whole; throws AppError with saveFailureMessage(path, Write, errno…)
// when the device refuses part of them. For a device opened by the caller (a test gives it a
// device that always fails).
void writeWhole(QIODevice &device, const QByteArray &bytes, const QString &path, bool hadOldFile);

// An exclusive lock on changing the file at `path`, held while the object lives: a lock file
// "<path>.lock" beside it. Another process holding it is waited for up to `waitMs`; a lock left
// by a program that ended is taken over. Throws AppError saying why when the lock cannot be had.
class FileChangeLock {
public:
  explicit FileChangeLock(const QString &path, int waitMs = 10000);
  ~FileChangeLock();
  FileChangeLock(const FileChangeLock &) = delete;
  FileChangeLock &operator=(const FileChangeLock &) = delete;

  static QString lockFilePath(const QString &path) { return path + QStringLiteral(".lock"); }

private:
  QLockFile *m_lock = nullptr;
};

// Moves a file to the desktop's trash (the home trash under the user's data folder, as
// freedesktop.org desktops keep it). Qt moves the file into "files/" under the working folder
// when it cannot make the trash folder; such a move is taken back and counts as a failure.
// `inTrash`, when given, receives the file's path in the trash.
bool moveFileToTrash(const QString &path, QString *inTrash = nullptr);

// How replaceSendingOldToTrash ended.
enum class ReplaceOutcome {
  Replaced, // `fresh` is now `target`; an old target is in the trash
  // The old target is no file, or could not go to the trash: both files stay as they were.
  OldNotReplaceable,
  // `fresh` could not take the target's name: the old target stays, and `fresh` too.
  RenameFailed,
};

// Puts the complete file `fresh` (beside `target`, on the same file system) in the place of
// `target`. An existing target is never deleted outright: it goes to the trash, under its own
// name, and the trash remembers the target's path. The steps are ordered so that the target's
// name holds the old file or the new one at every moment, whenever the program is stopped: the
// old file is first linked (or copied) into a hidden folder beside it and that link goes to the
// trash; only then is the new file renamed over the target. `afterStep`, when given, is called
// after each step (a test looks at the target there).
ReplaceOutcome replaceSendingOldToTrash(const QString &fresh, const QString &target,
                                        const std::function<void()> &afterStep = {});

// The temporary folders of the program's exports: "linsuan-work-<pid>-XXXXXX" in the system's
// temporary folder, for QTemporaryDir. The process id lets a later program tell a folder whose
// program was killed from one in use.
QString workFolderTemplate(const QString &temporaryFolder);
// Removes the leftover work folders of ours in `temporaryFolder`: our name, a real folder (not a
// link) owned by the user, and either its program has ended or it is older than a day. Nothing
// else is touched. Returns how many were removed.
int removeStaleWorkFolders(const QString &temporaryFolder);
