// The formula picture: its size and layout from the measured texts, the fraction centred the
// right way round, the rule under the wider part, and the three file formats.
#include "presentation/render/formula_picture.h"

#include "file_size_limit.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

namespace {
FormulaPanelTexts texts(const QString &top, const QString &bottom1, const QString &bottom2) {
  return {QStringLiteral("q="), top, bottom1, bottom2, QStringLiteral("(L/s.ha)")};
}
// The columns in [from, to) of the image that hold a dark pixel in row y.
std::pair<int, int> darkSpan(const QImage &image, int y, int from = 0, int to = -1) {
  int first = -1, last = -1;
  for (int x = from; x < (to < 0 ? image.width() : to); ++x)
    if (qGray(image.pixel(x, y)) < 100) {
      if (first < 0)
        first = x;
      last = x;
    }
  return {first, last};
}
} // namespace

class TestFormulaPicture : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void sizeAndPlacesFollowTheMeasures_data() {
    QTest::addColumn<FormulaPanelTexts>("t");
    QTest::addColumn<bool>("numeratorWider");
    QTest::newRow("numerator wider") << texts(QStringLiteral("2011(1+0.811lgP)"),
                                              QStringLiteral("(t+8)"), QStringLiteral("0.711"))
                                     << true;
    QTest::newRow("denominator wider")
        << texts(QStringLiteral("167A"), QStringLiteral("(t+10.123456)"), QStringLiteral("0.65432"))
        << false;
  }
  void sizeAndPlacesFollowTheMeasures() {
    QFETCH(FormulaPanelTexts, t);
    QFETCH(bool, numeratorWider);
    const QFontMetrics big(formulaPictureFont(20));
    const QFontMetrics small(formulaPictureFont(16));
    const int T = big.horizontalAdvance(t.top);
    const int D1 = big.horizontalAdvance(t.bottom1);
    const int D = D1 + small.horizontalAdvance(t.bottom2);
    const int L = big.horizontalAdvance(t.left + u' ');
    const int R = big.horizontalAdvance(u' ' + t.right);
    QCOMPARE(T > D, numeratorWider);

    const FormulaPictureLayout l = formulaPictureLayout(t);
    const int W = std::max(T, D);
    QCOMPARE(l.width, L + W + R + 8);
    QCOMPARE(l.height, big.height() * 2 + 8);
    // The narrower part is centred over or under the wider one, which starts at the margin.
    QCOMPARE(l.numerator.x(), L + (W - T) / 2 + 4);
    QCOMPARE(l.base.x(), L + (W - D) / 2 + 4);
    QCOMPARE(numeratorWider ? l.numerator.x() : l.base.x(), L + 4);
    QCOMPARE(l.exponent, QPoint(l.base.x() + D1, l.base.y()));
    QCOMPARE(l.right.x(), L + W + 4);
    QCOMPARE(l.ruleFrom, QPoint(L + 4, l.height / 2));
    QCOMPARE(l.ruleTo, QPoint(L + W + 4, l.height / 2));

    // The drawn rule spans the wider part: a row of the picture black from L+4 to L+W+4.
    const QImage image = drawFormulaPicture(t, 1);
    QCOMPARE(image.size(), QSize(l.width, l.height));
    QCOMPARE(image.depth(), 24);
    const int y = l.height / 2;
    QCOMPARE(qGray(image.pixel(L + 4 + W / 2, y)), 0);
    QCOMPARE(qGray(image.pixel(L + 4 + W / 2, y - 1)), 0);
    QCOMPARE(qGray(image.pixel(L + 4 + W / 2, y + 1)), 255);
    // Between the left side and the unit, which stand at the same height.
    const auto [first, last] = darkSpan(image, y, L, L + W + 4 + big.horizontalAdvance(u' '));
    QCOMPARE(first, L + 4);
    QVERIFY2(last >= L + W + 2 && last <= L + W + 4, qPrintable(QString::number(last)));
    // Text above and below the rule, nothing in the corners of the margin.
    QVERIFY(darkSpan(image, l.numerator.y() + big.ascent() - 2).first >= 0);
    QCOMPARE(qGray(image.pixel(0, 0)), 255);
    QCOMPARE(qGray(image.pixel(l.width - 1, l.height - 1)), 255);
  }

  void writesTheFormatOfTheExtension_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("bmp") << QStringLiteral("f.bmp") << QByteArray("bmp");
    QTest::newRow("JPG upper case") << QStringLiteral("f.JPG") << QByteArray("jpeg");
    QTest::newRow("png") << QStringLiteral("f.png") << QByteArray("png");
    QTest::newRow("gif: nothing") << QStringLiteral("f.gif") << QByteArray();
    QTest::newRow("no extension: nothing") << QStringLiteral("f") << QByteArray();
  }
  void writesTheFormatOfTheExtension() {
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    QTemporaryDir dir;
    const FormulaPanelTexts t =
        texts(QStringLiteral("2011(1+0.811lgP)"), QStringLiteral("(t+8)"), QStringLiteral("0.711"));
    const QString path = dir.filePath(name);
    QCOMPARE(saveFormulaPicture(t, path), !format.isEmpty());
    QCOMPARE(QFileInfo::exists(path), !format.isEmpty());
    if (format.isEmpty())
      return;
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    QCOMPARE(reader.format(), format);
    // For a report: the layout at three times its pixels, at 288 dpi so it prints at its size.
    QCOMPARE(reader.size(), drawFormulaPicture(t, 1).size() * FormulaPictureScale);
    QCOMPARE(reader.size(), drawFormulaPicture(t).size());
    if (format != "jpeg") // the JPEG writer keeps no resolution
      QCOMPARE(qRound(reader.read().dotsPerMeterX() * 0.0254), 288);
  }

  void unwritableFileIsAFailure() {
    QTemporaryDir dir;
    const FormulaPanelTexts t =
        texts(QStringLiteral("1"), QStringLiteral("(t+1)"), QStringLiteral("1"));
    QString error;
    QVERIFY(!saveFormulaPicture(t, dir.filePath(QStringLiteral("no/such/folder/f.png")), &error));
    QVERIFY2(error.contains(QStringLiteral("文件夹不存在")), qPrintable(error));
  }

  // The disk fills up while the picture is written (here: the file may not grow past 200
  // bytes): the old picture stays whole and nothing else is left in the folder.
  void failedSaveKeepsTheOldPicture_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("png") << QStringLiteral("公式.png");
    QTest::newRow("bmp") << QStringLiteral("公式.bmp");
    QTest::newRow("jpg") << QStringLiteral("公式.jpg");
  }
  void failedSaveKeepsTheOldPicture() {
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const FormulaPanelTexts t =
        texts(QStringLiteral("2011(1+0.811lgP)"), QStringLiteral("(t+8)"), QStringLiteral("0.711"));
    QVERIFY(saveFormulaPicture(
        texts(QStringLiteral("1"), QStringLiteral("(t+1)"), QStringLiteral("1")), path));
    QFile before(path);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    QVERIFY(old.size() > 200);

    QString error;
    bool saved = true;
    {
      const FileSizeLimit limit(200);
      saved = saveFormulaPicture(t, path, &error);
    }
    QVERIFY(!saved);
    QVERIFY2(error.contains(QStringLiteral("文件太大")) &&
                 error.endsWith(QStringLiteral("原有的文件没有改动。")),
             qPrintable(error));
    QVERIFY(before.open(QIODevice::ReadOnly));
    QCOMPARE(before.readAll(), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
  }

  void proposedNameAndChosenType_data() {
    QTest::addColumn<FormulaPictureFormat>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("bmp") << FormulaPictureFormat::Bmp
                         << QStringLiteral("暴雨强度公式(北京-北京-公式一).bmp");
    QTest::newRow("jpg") << FormulaPictureFormat::Jpg
                         << QStringLiteral("暴雨强度公式(北京-北京-公式一).jpg");
    QTest::newRow("png") << FormulaPictureFormat::Png
                         << QStringLiteral("暴雨强度公式(北京-北京-公式一).png");
  }
  void proposedNameAndChosenType() {
    QFETCH(FormulaPictureFormat, format);
    QFETCH(QString, expected);
    QCOMPARE(proposedFormulaPictureName(QStringLiteral("北京"), QStringLiteral("北京"),
                                        QStringLiteral("公式一"), format),
             expected);
  }

  void chosenTypeReplacesTheExtension() {
    // Proposed as BMP, switched to PNG in the dialog: the file becomes .png.
    QCOMPARE(withPictureSuffix(QStringLiteral("/tmp/a.b/暴雨强度公式(北京-北京-公式一).bmp"),
                               QStringLiteral("png")),
             QStringLiteral("/tmp/a.b/暴雨强度公式(北京-北京-公式一).png"));
    QCOMPARE(withPictureSuffix(QStringLiteral("/tmp/a.b/公式"), QStringLiteral("jpg")),
             QStringLiteral("/tmp/a.b/公式.jpg"));
  }
};

LINSUAN_TEST(TestFormulaPicture)
#include "test_formula_picture.moc"
