#pragma once
// The update service over HTTP, and what one update run is configured with.
//
// Requests block their caller in a local event loop, so the window that runs them keeps
// painting and can be cancelled: abort() ends the running request, and the call then throws
// UpdateCancelled, which the window takes silently. A read time-out (no byte for the given
// time) ends a request with an error, as does an answer larger than the caller allows.
#include "update/update_package.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

class QNetworkReply;
class QIODevice;

// Thrown by UpdateClient when abort() ended the request.
struct UpdateCancelled {};

// What an update run needs; defaultUpdateSettings gives the program's own.
struct UpdateSettings {
  QString serviceUrl;        // address of the update service
  QByteArray publicKeyHex;   // the key update packages are signed with (hex)
  QString currentVersion;    // the running program's version
  QString exeFolder;         // the program folder, with a trailing "/"
  int readTimeoutMs = 30000; // no byte for this long ends a request
  int finishWaitMs = 300;    // the pauses before the program ends, for what it started
  qint64 maxPackageBytes = UpdatePackage::MaxPackageBytes; // a larger download is refused
  // Starts an installed executable; true when it started.
  std::function<bool(const QString &path)> start;
  // Leaves the running executable to go once the program has ended.
  std::function<void(const QStringList &installed)> retire;
};

// The build's service host, key and version, the running executable's folder, a detached
// process for a new executable and the platform's way of deleting the old one.
UpdateSettings defaultUpdateSettings(const QString &exeFolder);

class UpdateClient : public QObject {
  Q_OBJECT
public:
  explicit UpdateClient(int readTimeoutMs, QObject *parent = nullptr);

  // An address of the service or of a package as a request URL: encoded, http or https only.
  // Throws AppError for anything else.
  static QUrl requestUrl(const QString &address);

  // GETs `address` and returns the body; throws AppError (network error, time-out, more than
  // `maxBytes`) or UpdateCancelled.
  QByteArray get(const QString &address, qsizetype maxBytes);
  // GETs `address` into the file `path` (replaced), streaming it to disk, with workBegin/work;
  // more than `maxBytes` (announced or received) ends it. On any failure the file is removed.
  // Throws AppError or UpdateCancelled.
  void download(const QString &address, const QString &path, qint64 maxBytes);

  // Ends the running request; the call that runs it throws UpdateCancelled.
  void abort();
  bool isAborted() const { return m_aborted; }

Q_SIGNALS:
  // The package's size as the server announced it (0 when it did not).
  void workBegin(qint64 expectedBytes);
  void work(qint64 receivedBytes);

private:
  void run(const QString &address, QIODevice *sink, qint64 maxBytes, bool withProgress);

  QNetworkAccessManager m_manager;
  QPointer<QNetworkReply> m_reply;
  int m_readTimeoutMs;
  bool m_aborted = false;
};

namespace UpdateMessages {
// "%1" is the address (shortened).
inline const QString BadAddress = QStringLiteral("地址无效：%1");
// "%1" is the number of seconds.
inline const QString TimedOut = QStringLiteral("连接更新服务超时（%1秒内没有收到数据）");
inline const QString TooLarge = QStringLiteral("服务器返回的数据过长");
// "%1" and "%2": bytes received and announced.
inline const QString Incomplete = QStringLiteral("下载不完整（收到%1字节，应为%2字节）");
// "%1" names the file.
inline const QString CannotWrite = QStringLiteral("无法写入文件\"%1\"");
} // namespace UpdateMessages
