// The about box's texts and link, the hint window's caption and size per picture, and the Help
// menu's manual and links.
#include "common/ui/desktop_open.h"
#include "help/about_links.h"
#include "help/ui/form_about.h"
#include "help/ui/form_my_hint.h"
#include "help/ui/help_commands.h"

#include "test_registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestHelpWindows : public QObject {
  Q_OBJECT

  QList<QUrl> m_opened;
  DesktopOpen::Handler m_previous;

private Q_SLOTS:
  void initTestCase() {
    m_previous = DesktopOpen::setHandler([this](const QUrl &url) {
      m_opened.append(url);
      return true;
    });
  }
  void cleanupTestCase() { DesktopOpen::setHandler(m_previous); }
  void init() { m_opened.clear(); }

  void aboutBox() {
    QWidget owner;
    TFormAbout about(&owner);
    QCOMPARE(about.windowTitle(), QStringLiteral("关于"));
    about.setTexts(QStringLiteral("2.35"), QStringLiteral("812"), QStringLiteral("2025/06/30"));
    QCOMPARE(about.Label_Version->text(), QStringLiteral("版本：Ver2.35"));
    QCOMPARE(about.Label_FormulaNum->text(), QStringLiteral("公式总数：812"));
    QCOMPARE(about.Label_LastUpdateDate->text(), QStringLiteral("最后更新：2025/06/30"));
    QVERIFY(
        about.LinkLabel1->text().contains(AboutLinks::homePageUrl().toString(QUrl::FullyEncoded)));
    // ShowAbout is modal; 确定 closes it.
    QTimer::singleShot(0, &about, [&about] {
      about.findChild<QAbstractButton *>(QStringLiteral("ButtonOK"))->click();
    });
    about.ShowAbout(QStringLiteral("2.35"), QStringLiteral("1"), QStringLiteral("x"));
    QCOMPARE(about.Label_FormulaNum->text(), QStringLiteral("公式总数：1"));
    QVERIFY(!about.isVisible());
  }

  void hintPictureSizesAndCaptions_data() {
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("size");
    QTest::newRow("1") << 1 << QStringLiteral("重现期P(年)") << QSize(426, 309);
    QTest::newRow("2") << 2 << QStringLiteral("降雨历时t(分钟)") << QSize(385, 231);
    QTest::newRow("3") << 3 << QStringLiteral("流量校正系数k") << QSize(409, 55);
    QTest::newRow("4") << 4 << QStringLiteral("汇水面积F(m²)") << QSize(370, 141);
    QTest::newRow("5") << 5 << QStringLiteral("综合径流系数ψ") << QSize(395, 272);
    QTest::newRow("6") << 6 << QStringLiteral("管道数量n") << QSize(362, 39);
    QTest::newRow("7 悬吊管") << 7 << QStringLiteral("悬吊管坡度(‰)") << QSize(446, 517);
    QTest::newRow("7 排出管") << 7 << QStringLiteral("排出管坡度(‰)") << QSize(446, 517);
    QTest::newRow("8") << 8 << QStringLiteral("管道材质") << QSize(409, 192);
    QTest::newRow("9") << 9 << QStringLiteral("边坡系数") << QSize(384, 275);
    QTest::newRow("10") << 10 << QStringLiteral("支管提示") << QSize(396, 88);
  }
  void hintPictureSizesAndCaptions() {
    QFETCH(int, tag);
    QFETCH(QString, caption);
    QFETCH(QSize, size);
    QWidget owner;
    owner.setGeometry(200, 150, 800, 700);
    TFormMyHint hint(&owner);
    QVERIFY(hint.preparePicture(tag, caption, &owner));
    QCOMPARE(hint.windowTitle(), caption);
    QCOMPARE(hint.size(), size);
    QCOMPARE(hint.image(tag)->pixmap().size(), size);
    for (int other = 1; other <= TFormMyHint::PictureCount; ++other)
      QCOMPARE(hint.image(other)->isVisibleTo(&hint), other == tag);
    QCOMPARE(
        hint.pos(),
        QPoint(owner.frameGeometry().left() + (owner.frameGeometry().width() - size.width()) / 2,
               owner.frameGeometry().top() + (owner.frameGeometry().height() - size.height()) / 2));
    // The picture is drawn: not a blank page.
    const QImage image = hint.image(tag)->pixmap().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        dark += qGray(image.pixel(x, y)) < 128;
    QVERIFY(dark > 100);
  }

  void hintClickCloses() {
    TFormMyHint hint(nullptr);
    QTimer::singleShot(0, &hint, [&hint] { QTest::mouseClick(hint.image(3), Qt::LeftButton); });
    QVERIFY(hint.showPicture(3, QStringLiteral("流量校正系数k"), nullptr));
    QVERIFY(!hint.isVisible());
    QVERIFY(!hint.preparePicture(11, QStringLiteral("x"), nullptr));
    QVERIFY(!hint.preparePicture(0, QStringLiteral("x"), nullptr));
  }

  void manualOpenedWhenThere() {
    QTemporaryDir dir;
    QCOMPARE(HelpCommands::Menu_help1Click(dir.path()), QString());
    QVERIFY(m_opened.isEmpty());
    QFile manual(dir.filePath(QStringLiteral("软件说明书V2.pdf")));
    QVERIFY(manual.open(QIODevice::WriteOnly));
    manual.close();
    QCOMPARE(HelpCommands::Menu_help1Click(dir.path()), manual.fileName());
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(manual.fileName())});
  }

  void linksOpenOnlyWhenConfigured() {
    // An address of the reserved domain is said to be missing, not opened.
    QString said;
    QTimer::singleShot(0, this, [&said] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
          said = box->text();
          box->accept();
        }
    });
    QVERIFY(!HelpCommands::openLink(nullptr, QUrl(QStringLiteral("https://qm.qq.invalid/x")),
                                    QStringLiteral("QQ讨论群")));
    QCOMPARE(said, AboutLinks::notConfiguredText(QStringLiteral("QQ讨论群")));
    QVERIFY(m_opened.isEmpty());
    const QUrl real(QStringLiteral("https://www.example.cn/cities.html"));
    QVERIFY(HelpCommands::openLink(nullptr, real, QStringLiteral("公式城市列表")));
    QCOMPARE(m_opened, QList<QUrl>{real});
  }
};

LINSUAN_TEST(TestHelpWindows)
#include "test_help_windows.moc"
