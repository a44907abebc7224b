// The about texts, the manual beside the program and which web addresses count as configured.
#include "help/about_links.h"

#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAboutLinks : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aboutTexts() {
    QCOMPARE(AboutLinks::versionText(QStringLiteral("2.35")), QStringLiteral("版本：Ver2.35"));
    QCOMPARE(AboutLinks::formulaCountText(QStringLiteral("1234")),
             QStringLiteral("公式总数：1234"));
    QCOMPARE(AboutLinks::lastUpdateText(QStringLiteral("2026/01/02")),
             QStringLiteral("最后更新：2026/01/02"));
  }

  void manualInTheProgramFolderOnly() {
    QTemporaryDir dir;
    const auto touch = [&dir](const QString &name) {
      QFile file(dir.filePath(name));
      QVERIFY(file.open(QIODevice::WriteOnly));
    };
    QCOMPARE(AboutLinks::findManual(dir.path()), QString());
    // One in a subfolder and a name that only resembles it do not count.
    QDir(dir.path()).mkpath(QStringLiteral("doc"));
    touch(QStringLiteral("doc/软件说明书.pdf"));
    touch(QStringLiteral("旧软件说明书.pdf"));
    QDir(dir.path()).mkpath(QStringLiteral("软件说明书.folder"));
    QCOMPARE(AboutLinks::findManual(dir.path()), QString());
    touch(QStringLiteral("软件说明书.pdf"));
    touch(QStringLiteral("软件说明书.docx"));
    QCOMPARE(AboutLinks::findManual(dir.path()), dir.filePath(QStringLiteral("软件说明书.docx")));
  }

  void configuredAddresses_data() {
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<bool>("configured");
    QTest::newRow("real host") << QUrl(QStringLiteral("https://www.example.cn/?from=4")) << true;
    QTest::newRow(".invalid host") << QUrl(QStringLiteral("https://www.linsuan.invalid/")) << false;
    QTest::newRow("upper-case .INVALID") << QUrl(QStringLiteral("https://X.INVALID/")) << false;
    QTest::newRow("empty") << QUrl() << false;
    QTest::newRow("no host") << QUrl(QStringLiteral("file:///etc/passwd")) << false;
  }
  void configuredAddresses() {
    QFETCH(QUrl, url);
    QFETCH(bool, configured);
    QCOMPARE(AboutLinks::isConfigured(url), configured);
  }

  void homePageCarriesTheQuery() {
    const QUrl home = AboutLinks::homePageUrl();
    QVERIFY(home.isValid());
    QCOMPARE(home.query(), QStringLiteral("from=4"));
    // The default build names the reserved domain, so nothing dead is opened.
    QCOMPARE(AboutLinks::isConfigured(home), !home.host().endsWith(QLatin1String(".invalid")));
  }
};

LINSUAN_TEST(TestAboutLinks)
#include "test_about_links.moc"
