#include "common/app_error.h"
#include "test_registry.h"
#include "update/update_client.h"
#include "update_fixture.h"

#include <QTest>
#include <QTimer>

using namespace UpdateFixture;
using Mode = LoopbackServer::Mode;

namespace {
// The message of the AppError `f` throws; "no error" or "cancelled" otherwise.
template <typename F> QString failure(F &&f) {
  try {
    f();
    return QStringLiteral("no error");
  } catch (const AppError &e) {
    return e.message();
  } catch (const UpdateCancelled &) {
    return QStringLiteral("cancelled");
  }
}
} // namespace

class TestUpdateClient : public QObject {
  Q_OBJECT
private Q_SLOTS:
  void requestAndRedirect() {
    LoopbackServer server;
    server.route("/zb_users/upload/nimbolex/update.php", {Mode::Redirect, "/real.php"});
    server.route("/real.php", {Mode::Answer, "2.36|u@@@@"});
    UpdateClient client(30000);
    QCOMPARE(client.get(server.url("/zb_users/upload/nimbolex/update.php"), 1000),
             QByteArray("2.36|u@@@@"));
    QCOMPARE(server.requests().size(), 2);
    const QByteArray head = server.requests().first();
    QVERIFY(head.startsWith("GET /zb_users/upload/nimbolex/update.php HTTP/1.1"));
    QVERIFY(head.contains("\r\nUser-Agent: PluvimetrixUpdate\r\n"));
    QVERIFY(head.contains(
        "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
  }

  void chineseAddressIsEncoded() {
    LoopbackServer server;
    server.route(QStringLiteral("/升级/包 1.zip"), {Mode::Answer, "zip"});
    UpdateClient client(30000);
    QCOMPARE(client.get(server.url(QStringLiteral("/升级/包 1.zip")), 100), QByteArray("zip"));
    QVERIFY(server.requests().first().startsWith("GET /%E5%8D%87%E7%BA%A7/%E5%8C%85%201.zip "));
  }

  void onlyWebAddresses() {
    for (const char *address :
         {"file:///etc/passwd", "qrc:/UPDATEINI", "ftp://h/u.zip", "u.zip", "http:///nohost"})
      QCOMPARE(failure([&] { UpdateClient::requestUrl(QString::fromLatin1(address)); }),
               UpdateMessages::BadAddress.arg(QString::fromLatin1(address)));
  }

  void failures() {
    LoopbackServer server;
    server.route("/stall", {Mode::Stall, {}});
    server.route("/drip", {Mode::DripStall, QByteArray(4000, 'z')});
    server.route("/cut", {Mode::Truncate, QByteArray(4000, 'z')});
    server.route("/big", {Mode::Answer, QByteArray(3000, 'b')});
    server.route("/gone", {Mode::Answer, "not here", 404});
    UpdateClient client(300);
    const QString timedOut = UpdateMessages::TimedOut.arg(0.3);
    QCOMPARE(failure([&] { client.get(server.url("/stall"), 100); }), timedOut);
    QCOMPARE(failure([&] { client.get(server.url("/big"), 2000); }), UpdateMessages::TooLarge);
    QVERIFY(failure([&] { client.get(server.url("/gone"), 100); }) != QStringLiteral("no error"));
    QVERIFY(failure([&] { client.get(server.url("/cut"), 10000); }) != QStringLiteral("no error"));

    // A download that fails leaves no file behind.
    QTemporaryDir dir;
    const QString file = dir.filePath("update/update.zip");
    QCOMPARE(failure([&] { client.download(server.url("/drip"), file, 100000); }), timedOut);
    QVERIFY(!QFile::exists(file));
    QVERIFY(failure([&] { client.download(server.url("/cut"), file, 100000); }) !=
            QStringLiteral("no error"));
    QVERIFY(!QFile::exists(file));
    // A package larger than allowed is refused, announced or not yet whole.
    QCOMPARE(failure([&] { client.download(server.url("/big"), file, 2999); }),
             UpdateMessages::TooLarge);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(failure([&] { client.download(server.url("/drip"), file, 1000); }),
             UpdateMessages::TooLarge);
    QVERIFY(!QFile::exists(file));
  }

  void downloadWithProgress() {
    LoopbackServer server;
    const QByteArray body(300000, 'p');
    server.route("/u.zip", {Mode::Answer, body});
    UpdateClient client(30000);
    QList<qint64> begun;
    qint64 last = 0;
    connect(&client, &UpdateClient::workBegin, this, [&](qint64 n) { begun.append(n); });
    connect(&client, &UpdateClient::work, this, [&](qint64 n) { last = n; });
    QTemporaryDir dir;
    client.download(server.url("/u.zip"), dir.filePath("update/update.zip"), body.size());
    QCOMPARE(readFile(dir.filePath("update/update.zip")), body);
    QCOMPARE(begun, QList<qint64>{body.size()});
    QCOMPARE(last, body.size());
  }

  void abortIsCancel() {
    LoopbackServer server;
    server.route("/stall", {Mode::Stall, {}});
    UpdateClient client(30000);
    QTimer::singleShot(100, &client, [&] { client.abort(); });
    QCOMPARE(failure([&] { client.get(server.url("/stall"), 100); }), QStringLiteral("cancelled"));
    QVERIFY(client.isAborted());
  }
};

LINSUAN_TEST(TestUpdateClient)
#include "test_update_client.moc"
