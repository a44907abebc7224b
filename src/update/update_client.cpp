#include "update/update_client.h"

#include "build_settings.h"
#include "common/app_error.h"
#include "common/text_file.h"
#include "update/update_package.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>

UpdateSettings defaultUpdateSettings(const QString &exeFolder) {
  UpdateSettings s;
  s.serviceUrl = QStringLiteral("http://") + QString::fromUtf8(BuildSettings::UpdateHost) +
                 QStringLiteral("/zb_users/upload/nimbolex/update.php");
  s.publicKeyHex = QByteArray(BuildSettings::UpdatePublicKey);
  s.currentVersion = QString::fromUtf8(BuildSettings::ProgramVersion);
  s.exeFolder = exeFolder;
  s.start = [](const QString &path) {
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
  };
  s.retire = [exeFolder](const QStringList &installed) {
    UpdatePackage::retireOldExecutable(exeFolder, QCoreApplication::applicationFilePath(),
                                       installed);
  };
  return s;
}

UpdateClient::UpdateClient(int readTimeoutMs, QObject *parent)
    : QObject(parent), m_readTimeoutMs(readTimeoutMs) {}

QUrl UpdateClient::requestUrl(const QString &address) {
  const QUrl url(address.trimmed(), QUrl::TolerantMode);
  const QString scheme = url.scheme().toLower();
  // An address from the service's answer must not reach local files or other schemes.
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")))
    throw AppError(UpdateMessages::BadAddress.arg(quotedExcerpt(address.trimmed(), 80)));
  return url;
}

QByteArray UpdateClient::get(const QString &address, qsizetype maxBytes) {
  QByteArray body;
  QBuffer buffer(&body);
  buffer.open(QIODevice::WriteOnly);
  run(address, &buffer, maxBytes, false);
  return body;
}

void UpdateClient::download(const QString &address, const QString &path, qint64 maxBytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw AppError(UpdateMessages::CannotWrite.arg(QDir::toNativeSeparators(path)));
  try {
    run(address, &file, maxBytes, true);
    file.close();
  } catch (...) {
    file.close();
    file.remove();
    throw;
  }
}

void UpdateClient::abort() {
  m_aborted = true;
  if (m_reply)
    m_reply->abort();
}

void UpdateClient::run(const QString &address, QIODevice *sink, qint64 maxBytes,
                       bool withProgress) {
  m_aborted = false;
  QNetworkRequest request(requestUrl(address));
  request.setHeader(QNetworkRequest::UserAgentHeader, QByteArray("PluvimetrixUpdate"));
  request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  // Redirects are followed, but never from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(m_readTimeoutMs);

  QNetworkReply *reply = m_manager.get(request);
  m_reply = reply;
  qint64 received = 0;
  bool tooLarge = false;
  bool writeFailed = false;
  bool begun = false;
  QEventLoop loop;
  // A server announcing more than allowed is stopped before anything arrives.
  connect(reply, &QNetworkReply::metaDataChanged, &loop, [&] {
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (maxBytes >= 0 && length.isValid() && length.toLongLong() > maxBytes) {
      tooLarge = true;
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::readyRead, &loop, [&] {
    const QByteArray chunk = reply->readAll();
    received += chunk.size();
    if (maxBytes >= 0 && received > maxBytes) {
      tooLarge = true;
      reply->abort();
      return;
    }
    if (sink->write(chunk) != chunk.size()) {
      writeFailed = true;
      reply->abort();
    }
  });
  if (withProgress) {
    connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 got, qint64 total) {
      if (!begun) {
        begun = true;
        Q_EMIT workBegin(total > 0 ? total : 0);
      }
      Q_EMIT work(got);
    });
  }
  connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished())
    loop.exec();

  const QNetworkReply::NetworkError error = reply->error();
  const QString errorText = reply->errorString();
  const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
  m_reply = nullptr;
  reply->deleteLater();

  if (m_aborted)
    throw UpdateCancelled{};
  if (tooLarge)
    throw AppError(UpdateMessages::TooLarge);
  if (writeFailed)
    throw AppError(UpdateMessages::CannotWrite.arg(QString()));
  if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
    throw AppError(UpdateMessages::TimedOut.arg(m_readTimeoutMs / 1000.0));
  if (error != QNetworkReply::NoError)
    throw AppError(errorText);
  if (announced.isValid() && announced.toLongLong() != received)
    throw AppError(UpdateMessages::Incomplete.arg(received).arg(announced.toLongLong()));
}
