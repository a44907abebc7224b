#include "../update_fixture.h"
#include "common/app_error.h"
#include "extras/ui/form_update.h"
#include "extras/update_answer.h"
#include "extras/update_package.h"
#include "test_registry.h"

#include <QApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace UpdateFixture;
using Mode = LoopbackServer::Mode;

namespace {
// Answers every message box as soon as it shows and keeps its name and text.
class BoxAnswerer : public QObject {
public:
  BoxAnswerer() {
    connect(&m_timer, &QTimer::timeout, this, [this] {
      if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
        boxes.append(box->objectName() + u':' + box->text());
        box->accept();
      }
    });
    m_timer.start(10);
  }
  QStringList boxes;

private:
  QTimer m_timer;
};

const QString Security = QStringLiteral(
    "InfoBox:防护软件可能影响自动升级\r\n如不能正常升级，请关闭防护软件或直接到网站下载");

QString errorBox(const QString &message) {
  return QStringLiteral("ErrorBox:") + Messages::ErrorPrefix + message;
}
} // namespace

class TestFormUpdate : public QObject {
  Q_OBJECT
  KeyPair m_key;
  QTemporaryDir m_dir;
  QString m_exe;
  QStringList m_started;
  QList<QStringList> m_retired;

  UpdateSettings settings(const LoopbackServer &server, int timeoutMs = 30000) {
    UpdateSettings s;
    s.serviceUrl = server.url("/zb_users/upload/nimbolex/update.php");
    s.publicKeyHex = m_key.publicHex;
    s.currentVersion = QStringLiteral("2.35");
    s.exeFolder = m_exe;
    s.readTimeoutMs = timeoutMs;
    s.finishWaitMs = 0;
    s.start = [this](const QString &path) {
      m_started.append(path);
      return true;
    };
    s.retire = [this](const QStringList &installed) { m_retired.append(installed); };
    return s;
  }

  // The service announcing 2.36 with a package at /pkg/update.zip.
  void announce(LoopbackServer &server) {
    server.route(
        "/zb_users/upload/nimbolex/update.php",
        {Mode::Answer, QStringLiteral("2.36\r\n%1\r\n修正了A\r\n新增了B@@@@<html>页面</html>")
                           .arg(server.url("/pkg/update.zip"))
                           .toUtf8()});
  }

  static QByteArray package() {
    return makeZip({{"update.ini",
                     fileList({QStringLiteral("res\\北京-北京.jpg"),
                               QStringLiteral("霖算Ver2.36.exe"), QStringLiteral("update.ini")})},
                    {QStringLiteral("res/北京-北京.jpg").toUtf8(), "new picture"},
                    {QStringLiteral("霖算Ver2.36.exe").toUtf8(), "new program"}});
  }

  // The installed version's files (from the list the program carries) and a file of the user's.
  QStringList makeInstalledVersion() {
    for (const QString &line : UpdatePackage::installedFileList())
      writeFile(m_exe + UpdatePackage::safeRelativePath(line), "old");
    writeFile(m_exe + QStringLiteral("自定义暴雨强度公式.txt"), "the user's own");
    return filesUnder(m_exe);
  }

private Q_SLOTS:
  void initTestCase() { m_key = makeKeyPair(); }
  void init() {
    QDir(m_dir.path()).removeRecursively();
    QDir().mkpath(m_dir.path() + QStringLiteral("/prog"));
    m_exe = m_dir.path() + QStringLiteral("/prog/");
    m_started.clear();
    m_retired.clear();
  }

  void versionCheck_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("memo");
    QTest::addColumn<bool>("upgrade");
    QTest::newRow("same version") << QByteArray("2.35\r\nhttp://h/u.zip\r\n说明@@@@") << false
                                  << "InfoBox:已经是最新版本了"
                                  << "" << false;
    QTest::newRow("2.100 is older")
        << QByteArray("2.100\r\nhttp://h/u.zip@@@@") << false << "InfoBox:已经是最新版本了"
        << "" << false;
    QTest::newRow("2.36 with two lines")
        << QByteArray("2.36\r\nhttp://h/u.zip\r\n修正了A\r\n新增了B@@@@<html>2.99</html>") << true
        << ""
        << "修正了A\n新增了B" << true;
    QTest::newRow("2.4 is newer") << QByteArray("2.4|http://h/u.zip|一行@@@@") << true << ""
                                  << "一行" << true;
    QTest::newRow("no end mark") << QByteArray("2.36\r\nhttp://h/u.zip\r\n修正了A") << true
                                 << errorBox(UpdateMessages::NoEndMark) << "已经是最新版本"
                                 << false;
    QTest::newRow("newer without a package address")
        << QByteArray("2.36@@@@") << true << errorBox(UpdateMessages::NoPackageUrl) << "" << false;
    QTest::newRow("package address of a local file")
        << QByteArray("2.36|file:///etc/passwd@@@@") << true
        << errorBox(UpdateMessages::BadAddress.arg("file:///etc/passwd")) << "" << false;
  }
  void versionCheck() {
    QFETCH(QByteArray, answer);
    QFETCH(bool, shown);
    QFETCH(QString, box);
    QFETCH(QString, memo);
    QFETCH(bool, upgrade);
    LoopbackServer server;
    server.route("/zb_users/upload/nimbolex/update.php", {Mode::Answer, answer});
    BoxAnswerer answerer;
    TFormUpdate form(settings(server));
    QCOMPARE(form.shouldShow(), shown);
    QCOMPARE(answerer.boxes, box.isEmpty() ? QStringList() : QStringList{box});
    if (shown) {
      QCOMPARE(form.findChild<QPlainTextEdit *>("Memo_WhatNew")->toPlainText(), memo);
      QCOMPARE(form.findChild<QPushButton *>("Button_OK")->isEnabled(), upgrade);
    }
  }

  void noWindowWhenUpToDate() {
    LoopbackServer server;
    server.route("/zb_users/upload/nimbolex/update.php", {Mode::Answer, "2.35|u@@@@"});
    BoxAnswerer answerer;
    QVERIFY(!ShowUpdateWindow(nullptr, settings(server)));
    QCOMPARE(answerer.boxes, QStringList{"InfoBox:已经是最新版本了"});
  }

  void serviceThatStalls() {
    LoopbackServer server;
    server.route("/zb_users/upload/nimbolex/update.php", {Mode::Stall, {}});
    BoxAnswerer answerer;
    TFormUpdate form(settings(server, 300));
    QVERIFY(form.shouldShow());
    QCOMPARE(answerer.boxes, QStringList{errorBox(UpdateMessages::TimedOut.arg(0.3))});
    QVERIFY(!form.findChild<QPushButton *>("Button_OK")->isEnabled());
  }

  void upgrades() {
    const QStringList before = makeInstalledVersion();
    QVERIFY(before.contains(QStringLiteral("res/广东-广州.jpg")));
    LoopbackServer server;
    announce(server);
    const QByteArray zip = package();
    server.route("/pkg/update.zip", {Mode::Answer, zip});
    server.route("/pkg/update.zip.sig", {Mode::Answer, sign(zip, m_key)});
    BoxAnswerer answerer;
    TFormUpdate form(settings(server));
    QVERIFY(form.findChild<QPushButton *>("Button_OK")->isEnabled());
    form.Button_OKClick();

    QCOMPARE(answerer.boxes, QStringList{Security});
    QVERIFY(form.upgraded());
    QCOMPARE(readFile(m_exe + QStringLiteral("res/北京-北京.jpg")), QByteArray("new picture"));
    QCOMPARE(filesUnder(m_exe), (QStringList{"res/", "res/北京-北京.jpg", "update.ini",
                                             "自定义暴雨强度公式.txt", "霖算Ver2.36.exe"}));
    QCOMPARE(m_started, QStringList{QDir(m_exe).filePath(QStringLiteral("霖算Ver2.36.exe"))});
    QCOMPARE(m_retired.size(), 1);
    QCOMPARE(m_retired.first().size(), 3);
    const auto *bar = form.findChild<QProgressBar *>("ProgressBar1");
    QCOMPARE(bar->maximum(), zip.size() + 1000000);
    QCOMPARE(bar->value(), bar->maximum());
  }

  void refusedDownloads_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("wrong signature") << 0 << UpdateMessages::SignatureMismatch;
    QTest::newRow("tampered package") << 1 << UpdateMessages::SignatureMismatch;
    QTest::newRow("zip-slip entry") << 2 << UpdateMessages::UnsafeEntry.arg("../../evil.txt");
    QTest::newRow("update.ini line leaving the folder")
        << 3 << UpdateMessages::UnsafeLines.arg("..\\evil.txt");
    QTest::newRow("truncated download") << 4 << QString();
    QTest::newRow("package that stalls") << 5 << UpdateMessages::TimedOut.arg(0.3);
    QTest::newRow("no signature beside it") << 6 << QString();
  }
  void refusedDownloads() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QStringList before = makeInstalledVersion();
    LoopbackServer server;
    announce(server);
    QByteArray zip = package();
    if (kind == 2)
      zip = makeZip({{"update.ini", fileList({"a.txt"})}, {"a.txt", "a"}, {"../../evil.txt", "x"}});
    if (kind == 3)
      zip = makeZip({{"update.ini", fileList({"a.txt", "..\\evil.txt"})}, {"a.txt", "a"}});
    QByteArray signature = sign(zip, m_key);
    if (kind == 0)
      signature = sign(zip, makeKeyPair());
    if (kind == 1)
      zip[zip.size() / 3] = char(zip[zip.size() / 3] ^ 0x20);
    const Mode mode = kind == 4 ? Mode::Truncate : kind == 5 ? Mode::DripStall : Mode::Answer;
    server.route("/pkg/update.zip", {mode, zip});
    if (kind != 6)
      server.route("/pkg/update.zip.sig", {Mode::Answer, signature});

    BoxAnswerer answerer;
    TFormUpdate form(settings(server, 300));
    form.Button_OKClick();
    QVERIFY(!form.upgraded());
    QCOMPARE(answerer.boxes.size(), 2);
    QCOMPARE(answerer.boxes.first(), Security);
    QVERIFY2(answerer.boxes.last().startsWith(QStringLiteral("ErrorBox:") + Messages::ErrorPrefix),
             qPrintable(answerer.boxes.last()));
    if (!message.isEmpty())
      QCOMPARE(answerer.boxes.last(), errorBox(message));
    // Nothing removed, nothing installed, nothing started, the package gone.
    QCOMPARE(filesUnder(m_exe), before);
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"prog"});
    QVERIFY(m_started.isEmpty());
    QVERIFY(m_retired.isEmpty());
  }

  void cancelDuringDownloadIsSilent_data() {
    QTest::addColumn<bool>("escape");
    QTest::newRow("取消") << false;
    QTest::newRow("Esc closes the window") << true;
  }
  void cancelDuringDownloadIsSilent() {
    QFETCH(bool, escape);
    const QStringList before = makeInstalledVersion();
    LoopbackServer server;
    announce(server);
    server.route("/pkg/update.zip", {Mode::DripStall, QByteArray(100000, 'z')});
    BoxAnswerer answerer;
    TFormUpdate form(settings(server));
    form.show();
    QTimer::singleShot(300, &form, [&form, escape] {
      if (escape)
        QTest::keyClick(&form, Qt::Key_Escape);
      else
        form.findChild<QPushButton *>("Button_Cancle")->click();
    });
    form.Button_OKClick();
    QCOMPARE(answerer.boxes, QStringList{Security});
    QVERIFY(!form.upgraded());
    QVERIFY(!form.isVisible());
    QCOMPARE(filesUnder(m_exe), before);
    QVERIFY(m_started.isEmpty());
  }
};

LINSUAN_TEST(TestFormUpdate)
#include "test_form_update.moc"
