// The window's text-width measurer: widths in the font it is given, following later changes of
// that font, and the aligned lines padToWidth makes with it.
#include "presentation/render/font_measurer.h"

#include "test_registry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QTest>

class TestFontMeasurer : public QObject {
  Q_OBJECT

  // A font well apart from the application's, so a measurer that ignored its font would show.
  static QFont largeFont() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(40);
    return font;
  }

private Q_SLOTS:
  void widthsAreThoseOfItsFont_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("q = 508.66 L/(s.ha)");
    QTest::newRow("chinese") << QStringLiteral("暴雨强度");
    QTest::newRow("mixed with full-width colon") << QStringLiteral("降雨历时t(分钟)：5");
    QTest::newRow("spaces only") << QStringLiteral("    ");
  }
  void widthsAreThoseOfItsFont() {
    QFETCH(QString, text);
    const QFont font = largeFont();
    const TextWidthMeasurer measure = fontWidthMeasurer([font] { return font; });
    QCOMPARE(measure(text), QFontMetrics(font).horizontalAdvance(text));
    if (!text.isEmpty())
      QVERIFY(measure(text) > QFontMetrics(QGuiApplication::font()).horizontalAdvance(text));
  }

  void followsTheFontItIsGiven() {
    QFont font = QGuiApplication::font();
    font.setPixelSize(12);
    const TextWidthMeasurer measure = fontWidthMeasurer([&font] { return font; });
    const QString text = QStringLiteral("暴雨强度 q = 508.66");
    const int small = measure(text);
    font.setPixelSize(36);
    const int large = measure(text);
    QCOMPARE(large, QFontMetrics(font).horizontalAdvance(text));
    QVERIFY2(large > 2 * small, qPrintable(QStringLiteral("%1 then %2").arg(small).arg(large)));
  }

  // Labels of different lengths padded to one width end within one fill character of each other,
  // which is what lines the values up in the memo.
  void padsLabelsToOneColumn() {
    const QFont font = largeFont();
    const TextWidthMeasurer measure = fontWidthMeasurer([font] { return font; });
    const int column = measure(QStringLiteral("单位雨水流量 kψq = "));
    const int space = measure(QStringLiteral(" "));
    QVERIFY(space > 0);
    for (const QString &label :
         {QStringLiteral("q = "), QStringLiteral("暴雨强度 i = "), QStringLiteral("Q = ")}) {
      const QString padded = padToWidth(label, column, u' ', measure);
      QVERIFY(padded.startsWith(label));
      QVERIFY2(measure(padded) >= column && measure(padded) < column + space,
               qPrintable(QStringLiteral("\"%1\" is %2 px for a column of %3 px")
                              .arg(padded)
                              .arg(measure(padded))
                              .arg(column)));
    }
  }
};

LINSUAN_TEST(TestFontMeasurer)
#include "test_font_measurer.moc"
