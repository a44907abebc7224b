// The applicability-area window (found, shown, docked, hidden for a place without a picture,
// enlarged and back) and the save path of the formula picture (the chosen type decides).
#include "common/app_error.h"
#include "common/ui/desktop_open.h"
#include "presentation/ui/form_area_define.h"
#include "presentation/ui/formula_picture_dialog.h"

#include "test_registry.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

class TestPresentationWindows : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QList<QUrl> m_opened;
  DesktopOpen::Handler m_previous;

  void picture(const QString &name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QVERIFY(image.save(m_dir.filePath(QStringLiteral("res/") + name)));
  }

private Q_SLOTS:
  void initTestCase() {
    QDir(m_dir.path()).mkpath(QStringLiteral("res"));
    picture(QStringLiteral("北京-北京.png"), QSize(600, 500));
    picture(QStringLiteral("广东-深圳.jpg"), QSize(200, 100));
    QFile broken(m_dir.filePath(QStringLiteral("res/广东-广州.jpg")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    m_previous = DesktopOpen::setHandler([this](const QUrl &url) {
      m_opened.append(url);
      return true;
    });
  }
  void cleanupTestCase() { DesktopOpen::setHandler(m_previous); }

  void areaWindowFollowsTheCity() {
    QWidget host;
    host.setGeometry(100, 100, 466, 623);
    host.show();
    TFormAreaDefine form(&host, m_dir.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("暴雨强度公式适用范围"));
    QCOMPARE(form.size(), form.standardSize());

    QVERIFY(form.ShowAreaPicture(QStringLiteral("北京"), QStringLiteral("北京")));
    QVERIFY(form.isVisible());
    QCOMPARE(form.picturePath(), m_dir.filePath(QStringLiteral("res/北京-北京.png")));
    QCOMPARE(form.pos(), QPoint(host.frameGeometry().right() + 1, host.frameGeometry().top()));
    // Scaled into the window, proportions kept.
    const QPixmap shown = form.imageLabel()->pixmap();
    QVERIFY(shown.width() <= form.width() - 4 && shown.height() <= form.height() - 4);
    QVERIFY(qAbs(shown.width() * 500 / 600 - shown.height()) <= 1);

    // Double-click: the picture's own size, and back.
    QTest::mouseDClick(&form, Qt::LeftButton);
    QCOMPARE(form.size(), QSize(600, 500));
    QTest::mouseDClick(&form, Qt::LeftButton);
    QCOMPARE(form.size(), form.standardSize());

    // A city without a picture hides what the previous one showed.
    QVERIFY(!form.ShowAreaPicture(QStringLiteral("广东"), QStringLiteral("佛山")));
    QVERIFY(!form.isVisible());
    QVERIFY(form.ShowAreaPicture(QStringLiteral("广东"), QStringLiteral("深圳市")));
    QVERIFY(form.isVisible());
    // A file that is no picture is an error, and nothing is shown.
    QVERIFY_THROWS_EXCEPTION(AppError,
                             form.ShowAreaPicture(QStringLiteral("广东"), QStringLiteral("广州")));
    QVERIFY(!form.isVisible());
  }

  void savedPictureTakesTheChosenType_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("format");
    const QStringList types = FormulaPictureDialog::fileTypes();
    QCOMPARE(types.size(), 3);
    QTest::newRow("BMP proposed, PNG chosen")
        << QStringLiteral("暴雨强度公式(北京-北京-公式一).bmp") << types[2]
        << QStringLiteral("暴雨强度公式(北京-北京-公式一).png") << QByteArray("png");
    QTest::newRow("JPG kept") << QStringLiteral("a.jpg") << types[1] << QStringLiteral("a.jpg")
                              << QByteArray("jpeg");
    QTest::newRow("typed without extension, BMP")
        << QStringLiteral("b") << types[0] << QStringLiteral("b.bmp") << QByteArray("bmp");
  }
  void savedPictureTakesTheChosenType() {
    QFETCH(QString, name);
    QFETCH(QString, type);
    QFETCH(QString, written);
    QFETCH(QByteArray, format);
    m_opened.clear();
    const FormulaPanelTexts texts{QStringLiteral("q="), QStringLiteral("2011(1+0.811lgP)"),
                                  QStringLiteral("(t+8)"), QStringLiteral("0.711"),
                                  QStringLiteral("(L/s.ha)")};
    const QString path =
        FormulaPictureDialog::savePicture(nullptr, texts, m_dir.filePath(name), type);
    QCOMPARE(path, m_dir.filePath(written));
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    // Opened with the desktop's program once written.
    QCOMPARE(m_opened, QList<QUrl>{QUrl::fromLocalFile(path)});
  }
};

LINSUAN_TEST(TestPresentationWindows)
#include "test_presentation_windows.moc"
