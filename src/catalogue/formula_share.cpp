#include "catalogue/formula_share.h"

#include "build_settings.h"
#include "catalogue/custom_formula_file.h"
#include "common/app_error.h"
#include "common/text_file.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <zip.h>

namespace FormulaShare {

namespace {

QString failure(const QString &what, const QString &why) {
  return QStringLiteral("分享公式时%1：%2").arg(what, why);
}

// `name` in `folder`, or "name (2).ext", "name (3).ext" … when that is taken.
QString freeName(const QDir &folder, const QString &name) {
  if (!folder.exists(name))
    return name;
  const QFileInfo info(name);
  const QString suffix = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
  const QString base = info.suffix().isEmpty() ? name : name.left(name.size() - suffix.size());
  for (int k = 2;; ++k) {
    const QString candidate = QStringLiteral("%1 (%2)%3").arg(base).arg(k).arg(suffix);
    if (!folder.exists(candidate))
      return candidate;
  }
}

void packFolder(const QString &folder, const QStringList &names, const QString &zipPath) {
  int error = 0;
  zip_t *archive = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!archive) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, error);
    const QString why = QString::fromLocal8Bit(zip_error_strerror(&ze));
    zip_error_fini(&ze);
    throw AppError(failure(QStringLiteral("无法建立压缩文件 %1").arg(zipPath), why));
  }
  for (const QString &name : names) {
    const QByteArray path = QFile::encodeName(folder + u'/' + name);
    zip_source_t *source = zip_source_file(archive, path.constData(), 0, -1);
    const zip_int64_t index =
        source ? zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      const QString why = QString::fromLocal8Bit(zip_strerror(archive));
      if (source)
        zip_source_free(source);
      zip_discard(archive);
      throw AppError(failure(QStringLiteral("无法压缩 %1").arg(name), why));
    }
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 0);
  }
  if (zip_close(archive) != 0) {
    const QString why = QString::fromLocal8Bit(zip_strerror(archive));
    zip_discard(archive);
    throw AppError(failure(QStringLiteral("无法写入压缩文件 %1").arg(zipPath), why));
  }
}

} // namespace

QUrl defaultEndpoint() {
  return QUrl(QStringLiteral("http://") + QString::fromUtf8(BuildSettings::ShareHost) +
              QStringLiteral("/zb_users/upload/nimbolex/upload.php"));
}

QString formulaLineWithId(const QStringList &lines, const QString &id) {
  const QString wanted = id.trimmed();
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
    const CustomFormulaLine line(*it);
    if (line.isFormula() && line.id() == wanted)
      return it->trimmed();
  }
  return {};
}

QString confirmationText(const SharedFormula &formula, const QUrl &endpoint) {
  QStringList names;
  for (const QString &path : formula.attachments)
    if (QFileInfo(path).isFile())
      names.append(QFileInfo(path).fileName());
  const auto shown = [](const QString &text) {
    return text.trimmed().isEmpty() ? QStringLiteral("（无）") : text;
  };
  return QStringLiteral("将把以下内容发送到 %1：\n\n公式：%2\n留言：%3\n出处：%4\n附件：%5\n\n"
                        "其他自定义公式不会发送。是否发送？")
      .arg(endpoint.toDisplayString(), formula.formulaLine, shown(formula.memo),
           shown(formula.source), shown(names.join(QStringLiteral("、"))));
}

QString packSharedFormula(const QString &workFolder, const SharedFormula &formula) {
  const QDir folder(workFolder);
  QStringList info{QStringLiteral("手机="), QStringLiteral("留言=") + formula.memo,
                   QStringLiteral("出处=") + formula.source};
  info.append(formula.formulaLine);
  writeTextFile(folder.filePath(InfoFileName), info, TextEncoding::Gb18030, false);
  QStringList names{InfoFileName};

  for (const QString &path : formula.attachments) {
    const QFileInfo file(path);
    if (!file.isFile())
      continue; // gone since it was chosen
    const QString name = freeName(folder, file.fileName());
    QFile source(path);
    if (!source.copy(folder.filePath(name)))
      throw AppError(failure(QStringLiteral("无法复制附件 %1").arg(path), source.errorString()));
    names.append(name);
  }

  const QString zipName =
      QString::number(QRandomGenerator::global()->bounded(1000, 9999)) + QStringLiteral(".zip");
  const QString zipPath = folder.filePath(zipName);
  packFolder(folder.path(), names, zipPath);
  return zipPath;
}

QString uploadSharedFormula(const QString &zipPath, const QUrl &endpoint, int timeoutMs) {
  auto *zip = new QFile(zipPath);
  if (!zip->open(QIODevice::ReadOnly)) {
    const QString why = zip->errorString();
    delete zip;
    throw AppError(failure(QStringLiteral("无法读取 %1").arg(zipPath), why));
  }
  auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
  zip->setParent(form);
  QHttpPart part;
  part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/zip"));
  part.setHeader(QNetworkRequest::ContentDispositionHeader,
                 QStringLiteral("form-data; name=\"file\"; filename=\"%1\"")
                     .arg(QFileInfo(zipPath).fileName()));
  part.setBodyDevice(zip);
  form->append(part);

  QNetworkRequest request(endpoint);
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QStringLiteral("Linsuan/%1 (+http://%2)")
                        .arg(QString::fromUtf8(BuildSettings::ProgramVersion),
                             QString::fromUtf8(BuildSettings::WebAddress)));
  // No progress for this long while connecting, sending or waiting for the answer ends it.
  request.setTransferTimeout(timeoutMs);

  QNetworkAccessManager manager;
  QNetworkReply *reply = manager.post(request, form);
  form->setParent(reply);
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  if (!reply->isFinished())
    loop.exec(QEventLoop::ExcludeUserInputEvents);

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const QByteArray body = status.isValid() ? reply->readAll() : QByteArray();
  const QNetworkReply::NetworkError error = reply->error();
  const QString why = reply->errorString();
  reply->deleteLater();
  // A server that answered is shown as it answered, whatever its status.
  if (error != QNetworkReply::NoError && !status.isValid()) {
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
      throw AppError(failure(QStringLiteral("连接分享服务器超时"),
                             QStringLiteral("%1 毫秒内没有应答").arg(timeoutMs)));
    throw AppError(failure(QStringLiteral("无法连接分享服务器"), why));
  }
  return QString::fromUtf8(body);
}

QString shareFormula(const SharedFormula &formula, const QUrl &endpoint,
                     const QString &temporaryFolder) {
  const QString base = temporaryFolder.isEmpty() ? QDir::tempPath() : temporaryFolder;
  // Removed with everything in it when this returns or throws.
  QTemporaryDir work(QDir(base).filePath(QStringLiteral("formula_share-XXXXXX")));
  if (!work.isValid())
    throw AppError(failure(QStringLiteral("无法建立临时文件夹"), work.errorString()));
  const QString zipPath = packSharedFormula(work.path(), formula);
  return uploadSharedFormula(zipPath, endpoint);
}

} // namespace FormulaShare
