// Where the applicability-area picture is found: extension by extension, the province alone
// before short city names before the full city name.
#include "presentation/area_picture.h"

#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestAreaPicture : public QObject {
  Q_OBJECT

  static void touch(const QTemporaryDir &dir, const QString &name) {
    QDir(dir.path()).mkpath(QStringLiteral("res"));
    QFile file(dir.filePath(QStringLiteral("res/") + name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }

private Q_SLOTS:
  void candidatesInOrder() {
    const QStringList names = areaPictureCandidates(QStringLiteral("/p"), QStringLiteral("广东"),
                                                    QStringLiteral("深圳市"));
    QCOMPARE(names.mid(0, 4), (QStringList{"/p/res/广东.jpg", "/p/res/广东-深圳.jpg",
                                           "/p/res/广东-深圳市.jpg", "/p/res/广东.png"}));
    QCOMPARE(names.size(), 12);
    QCOMPARE(names.last(), QStringLiteral("/p/res/广东-深圳市.bmp"));
    // Without a short name: province, then province-city, for each extension.
    QCOMPARE(
        areaPictureCandidates(QStringLiteral("/p/"), QStringLiteral("北京"), QStringLiteral("北京"))
            .mid(0, 3),
        (QStringList{"/p/res/北京.jpg", "/p/res/北京-北京.jpg", "/p/res/北京.png"}));
  }

  void firstExistingFileWins_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("found");
    QTest::newRow("重庆: the province file before the city's")
        << QStringLiteral("重庆") << QStringLiteral("重庆")
        << QStringList{"重庆-重庆.jpg", "重庆.jpg"} << QStringLiteral("重庆.jpg");
    QTest::newRow("深圳市 through the short name 深圳")
        << QStringLiteral("广东") << QStringLiteral("深圳市")
        << QStringList{"广东-深圳市.jpg", "广东-深圳.jpg"} << QStringLiteral("广东-深圳.jpg");
    QTest::newRow("png only after every jpg")
        << QStringLiteral("广东") << QStringLiteral("广州市")
        << QStringList{"广东.png", "广东-广州市.jpg"} << QStringLiteral("广东-广州市.jpg");
    QTest::newRow("png when there is no jpg")
        << QStringLiteral("广东") << QStringLiteral("广州市")
        << QStringList{"广东-广州.png", "广东-广州市.gif"} << QStringLiteral("广东-广州.png");
    QTest::newRow("bmp last") << QStringLiteral("北京") << QStringLiteral("北京")
                              << QStringList{"北京-北京.bmp"} << QStringLiteral("北京-北京.bmp");
    QTest::newRow("another city's picture is not taken")
        << QStringLiteral("广东") << QStringLiteral("佛山") << QStringList{"广东-广州.jpg"}
        << QString();
    QTest::newRow("a folder named like a picture is none")
        << QStringLiteral("北京") << QStringLiteral("北京") << QStringList{} << QString();
  }
  void firstExistingFileWins() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QStringList, files);
    QFETCH(QString, found);
    QTemporaryDir dir;
    for (const QString &name : files)
      touch(dir, name);
    QDir(dir.path()).mkpath(QStringLiteral("res/北京.jpg"));
    const QString path = findAreaPicture(dir.path(), province, city);
    QCOMPARE(path, found.isEmpty() ? QString() : dir.filePath(QStringLiteral("res/") + found));
  }
};

LINSUAN_TEST(TestAreaPicture)
#include "test_area_picture.moc"
