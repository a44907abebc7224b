#include "catalogue/formula_share.h"
#include "common/app_error.h"
#include "test_registry.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

namespace {

// A loopback HTTP server that keeps the one request it receives and answers it (or not).
class LoopbackServer : public QObject {
public:
  QByteArray request;
  QByteArray answer; // empty: never answer

  explicit LoopbackServer(QByteArray reply) : answer(std::move(reply)) {
    QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
      QTcpSocket *socket = m_server.nextPendingConnection();
      QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        request += socket->readAll();
        if (!answer.isEmpty() && complete()) {
          socket->write(answer);
          socket->disconnectFromHost();
        }
      });
    });
    m_server.listen(QHostAddress::LocalHost);
  }

  QUrl url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/zb_users/upload/nimbolex/upload.php")
                    .arg(m_server.serverPort()));
  }

  QByteArray body() const { return request.mid(request.indexOf("\r\n\r\n") + 4); }

private:
  bool complete() const {
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
      return false;
    const QRegularExpression length(QStringLiteral("content-length:\\s*(\\d+)"),
                                    QRegularExpression::CaseInsensitiveOption);
    const auto match = length.match(QString::fromLatin1(request.left(end)));
    return match.hasMatch() && request.size() - end - 4 >= match.captured(1).toLongLong();
  }

  QTcpServer m_server;
};

// The files of a zip archive in memory, by name.
QMap<QString, QByteArray> unzip(const QByteArray &bytes) {
  QMap<QString, QByteArray> files;
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source =
      zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
  zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
  if (!archive) {
    if (source)
      zip_source_free(source);
    return files;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
    QByteArray data(qsizetype(stat.size), '\0');
    zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
    zip_fread(file, data.data(), stat.size);
    zip_fclose(file);
    files.insert(QString::fromUtf8(stat.name), data);
  }
  zip_close(archive);
  return files;
}

SharedFormula sample(const QString &attachment) {
  SharedFormula f;
  f.memo = QStringLiteral("请收录");
  f.source = QStringLiteral("拉萨市住建局2020年公告");
  f.formulaLine = QStringLiteral("50001|西藏|拉萨|4369|2001|0.811||8|0.711");
  f.attachments = {attachment, attachment + QStringLiteral(".gone")};
  return f;
}

} // namespace

class TestFormulaShare : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // One multipart body with the one file part "file" holding the deflated archive; the answer
  // comes back as UTF-8 text; the work folder is gone afterwards.
  void loopbackServerReceivesTheArchive() {
    QTemporaryDir dir;
    const QString attachment = dir.filePath(QStringLiteral("信息.txt")); // the info file's name
    {
      QFile f(attachment);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("photo");
    }
    const QString temp = dir.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    LoopbackServer server("HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                          "Content-Length: 9\r\nConnection: close\r\n\r\n"
                          "\xE6\x94\xB6\xE5\x88\xB0\xEF\xBC\x81"); // 收到！

    const QString answer = FormulaShare::shareFormula(sample(attachment), server.url(), temp);
    QCOMPARE(answer, QStringLiteral("收到！"));
    QVERIFY(QDir(temp).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());

    const QByteArray &request = server.request;
    QVERIFY(request.startsWith("POST /zb_users/upload/nimbolex/upload.php HTTP/1.1\r\n"));
    const QString head = QString::fromLatin1(request.left(request.indexOf("\r\n\r\n")));
    const auto boundary = QRegularExpression(QStringLiteral("Content-Type: multipart/form-data; "
                                                            "boundary=\"?([^\"\\r\\n]+)\"?"),
                                             QRegularExpression::CaseInsensitiveOption)
                              .match(head);
    QVERIFY2(boundary.hasMatch(), qPrintable(head));
    QVERIFY(head.contains(QStringLiteral("User-Agent: Linsuan/"), Qt::CaseInsensitive));

    const QByteArray body = server.body();
    const QByteArray delimiter = "--" + boundary.captured(1).toLatin1();
    QCOMPARE(body.count(delimiter), 2); // one part, then the closing delimiter
    const qsizetype partStart = body.indexOf(delimiter) + delimiter.size() + 2;
    const qsizetype dataStart = body.indexOf("\r\n\r\n", partStart) + 4;
    const QByteArray partHead = body.mid(partStart, dataStart - partStart);
    QVERIFY2(QRegularExpression(QStringLiteral("name=\"file\"; filename=\"\\d{4}\\.zip\""))
                 .match(QString::fromLatin1(partHead))
                 .hasMatch(),
             partHead.constData());
    QVERIFY(partHead.contains("Content-Type: application/zip"));
    const QByteArray zip = body.mid(dataStart, body.lastIndexOf("\r\n" + delimiter) - dataStart);

    const QMap<QString, QByteArray> files = unzip(zip);
    QCOMPARE(files.keys(),
             (QStringList{QStringLiteral("信息 (2).txt"), QStringLiteral("信息.txt")}));
    QCOMPARE(files.value(QStringLiteral("信息 (2).txt")), QByteArray("photo"));
    QCOMPARE(QStringDecoder("GB18030").decode(files.value(QStringLiteral("信息.txt"))),
             QStringLiteral("手机=\r\n留言=请收录\r\n出处=拉萨市住建局2020年公告\r\n"
                            "50001|西藏|拉萨|4369|2001|0.811||8|0.711\r\n"));
  }

  // The line shared is the saved formula's own; comments and hidden ids never qualify.
  void formulaLineAndConfirmation() {
    const QStringList lines{QStringLiteral("// 50002|注释"), QStringLiteral("0|50002"),
                            QStringLiteral("50001|广西|南宁|4402|10|0.5||5|0.6"),
                            QStringLiteral(" 50002|西藏|拉萨|4369|2001|0.811||8|0.711 "),
                            QStringLiteral("50003|坏行")};
    QCOMPARE(FormulaShare::formulaLineWithId(lines, QStringLiteral("50002")),
             QStringLiteral("50002|西藏|拉萨|4369|2001|0.811||8|0.711"));
    QCOMPARE(FormulaShare::formulaLineWithId(lines, QStringLiteral("50003")), QString());
    QCOMPARE(FormulaShare::formulaLineWithId(lines, QStringLiteral("0")), QString());

    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("公告.jpg"));
    QFile file(photo);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    SharedFormula f = sample(photo);
    const QString text =
        FormulaShare::confirmationText(f, QUrl(QStringLiteral("http://share.example/up.php")));
    for (const QString &part : {QStringLiteral("http://share.example/up.php"), f.formulaLine,
                                f.memo, f.source, QStringLiteral("公告.jpg")})
      QVERIFY2(text.contains(part), qPrintable(part));
    QVERIFY(!text.contains(QStringLiteral(".gone"))); // a file gone since is not sent
  }

  // A server that answers with an error status is still shown as it answered.
  void errorStatusIsShownAsAnswered() {
    LoopbackServer server("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n"
                          "Connection: close\r\n\r\nbusy");
    QTemporaryDir dir;
    QCOMPARE(FormulaShare::shareFormula(sample(QString()), server.url(), dir.path()),
             QStringLiteral("busy"));
  }

  // No server, or one that never answers: an error, after at most the time-outs.
  void unreachableOrSilentServerFails() {
    QTemporaryDir dir;
    LoopbackServer silent{QByteArray()};
    QElapsedTimer clock;
    clock.start();
    try {
      FormulaShare::shareFormula(sample(QString()), silent.url(), dir.path());
      QFAIL("a silent server must fail the share");
    } catch (const AppError &e) {
      QVERIFY2(e.message().contains(QStringLiteral("超时")), qPrintable(e.message()));
    }
    QVERIFY(clock.elapsed() >= 1900);
    QVERIFY(clock.elapsed() < 10000);
    QVERIFY(!silent.request.isEmpty());

    QVERIFY_THROWS_EXCEPTION(
        AppError, FormulaShare::shareFormula(
                      sample(QString()), QUrl(QStringLiteral("http://127.0.0.1:1/x")), dir.path()));
    QVERIFY(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
  }
};

LINSUAN_TEST(TestFormulaShare)
#include "test_formula_share.moc"
