#include "../update_fixture.h"
#include "common/app_error.h"
#include "test_registry.h"
#include "update/ui/form_update.h"
#include "update/update_answer.h"
#include "update/update_package.h"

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

  static Entries packageEntries() {
    return {
        {"update.ini", fileList({QStringLiteral("res\\北京-北京.jpg"),
                                 QStringLiteral("霖算Ver2.36.exe"), QStringLiteral("update.ini")})},
        {QStringLiteral("res/北京-北京.jpg").toUtf8(), "new picture"},
        {QStringLiteral("霖算Ver2.36.exe").toUtf8(), "new program"}};
  }
  QByteArray package() const { return signedPackage(packageEntries(), "2.36", m_key); }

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
    // A check that fails says so and opens no window (whose memo would read "up to date").
    QTest::newRow("no end mark") << QByteArray("2.36\r\nhttp://h/u.zip\r\n修正了A") << false
                                 << errorBox(UpdateMessages::NoEndMark) << "" << false;
    QTest::newRow("version not a number")
        << QByteArray("<html>维护中</html>@@@@") << false
        << errorBox(UpdateMessages::BadVersion.arg("<html>维护中</html>")) << "" << false;
    QTest::newRow("newer without a package address")
        << QByteArray("2.36@@@@") << false << errorBox(UpdateMessages::NoPackageUrl) << "" << false;
    QTest::newRow("package address of a local file")
        << QByteArray("2.36|file:///etc/passwd@@@@") << false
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
    QVERIFY(!showUpdateWindow(nullptr, settings(server)));
    QCOMPARE(answerer.boxes, QStringList{"InfoBox:已经是最新版本了"});
  }

  void failedCheckSaysOnlyThat_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("time-out") << 0;
    QTest::newRow("host not found") << 1;
    QTest::newRow("server error page") << 2;
  }
  void failedCheckSaysOnlyThat() {
    QFETCH(int, kind);
    LoopbackServer server;
    if (kind == 0)
      server.route("/zb_users/upload/nimbolex/update.php", {Mode::Stall, {}});
    if (kind == 2)
      server.route("/zb_users/upload/nimbolex/update.php", {Mode::Answer, "", 500});
    UpdateSettings s = settings(server, 300);
    if (kind == 1)
      s.serviceUrl = QStringLiteral("http://update.linsuan.invalid/update.php");
    BoxAnswerer answerer;
    QWidgetList shown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QStringLiteral("FormUpdate") && !shown.contains(w))
          shown.append(w);
    });
    watch.start(5);
    QVERIFY(!showUpdateWindow(nullptr, s));
    // One error box and nothing else: no "up to date", no window.
    QCOMPARE(answerer.boxes.size(), 1);
    QVERIFY2(answerer.boxes.first().startsWith(QStringLiteral("ErrorBox:") + Messages::ErrorPrefix),
             qPrintable(answerer.boxes.first()));
    QVERIFY(!answerer.boxes.first().contains(UpdateMessages::WhatNewStart));
    if (kind == 0)
      QCOMPARE(answerer.boxes.first(), errorBox(UpdateMessages::TimedOut.arg(0.3)));
    QVERIFY(shown.isEmpty());
  }

  void upgrades() {
    const QStringList before = makeInstalledVersion();
    QVERIFY(before.contains(QStringLiteral("res/广东-广州.jpg")));
    LoopbackServer server;
    announce(server);
    const QByteArray zip = package();
    server.route("/pkg/update.zip", {Mode::Answer, zip});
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
    QTest::newRow("tampered file")
        << 1 << UpdateMessages::FileTampered.arg(QStringLiteral("霖算Ver2.36.exe"));
    QTest::newRow("zip-slip entry") << 2 << UpdateMessages::UnsafeEntry.arg("../../evil.txt");
    QTest::newRow("update.ini line leaving the folder")
        << 3 << UpdateMessages::UnsafeLines.arg("..\\evil.txt");
    QTest::newRow("truncated download") << 4 << QString();
    QTest::newRow("package that stalls") << 5 << UpdateMessages::TimedOut.arg(0.3);
    QTest::newRow("old signed package replayed")
        << 6 << UpdateMessages::NotNewer.arg("2.30", "2.35");
    QTest::newRow("package larger than allowed") << 7 << UpdateMessages::TooLarge;
  }
  void refusedDownloads() {
    QFETCH(int, kind);
    QFETCH(QString, message);
    const QStringList before = makeInstalledVersion();
    LoopbackServer server;
    announce(server);
    QByteArray zip = package();
    if (kind == 0) {
      const QByteArray manifest = manifestOf(packageEntries(), "2.36");
      zip = packageWith(packageEntries(), manifest, sign(manifest, makeKeyPair()));
    }
    if (kind == 1) {
      Entries tampered = packageEntries();
      tampered.last().second = "bad program";
      const QByteArray manifest = manifestOf(packageEntries(), "2.36");
      zip = packageWith(tampered, manifest, sign(manifest, m_key));
    }
    if (kind == 2) {
      const Entries listed{{"update.ini", fileList({"a.txt"})}, {"a.txt", "a"}};
      const QByteArray manifest = manifestOf(listed, "2.36");
      zip = packageWith(listed + Entries{{"../../evil.txt", "x"}}, manifest, sign(manifest, m_key));
    }
    if (kind == 3)
      zip = signedPackage({{"update.ini", fileList({"a.txt", "..\\evil.txt"})}, {"a.txt", "a"}},
                          "2.36", m_key);
    if (kind == 6)
      zip = signedPackage(packageEntries(), "2.30", m_key);
    const Mode mode = kind == 4 ? Mode::Truncate : kind == 5 ? Mode::DripStall : Mode::Answer;
    server.route("/pkg/update.zip", {mode, zip});

    BoxAnswerer answerer;
    UpdateSettings s = settings(server, 300);
    if (kind == 7)
      s.maxPackageBytes = zip.size() - 1;
    TFormUpdate form(s);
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
