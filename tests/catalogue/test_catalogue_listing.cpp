// The catalogue listing for review outside the program: which formulas it lists and in what
// order, the confidence read from the source, and the CSV and terminal forms.
#include "catalogue/catalogue_listing.h"

#include "catalogue/formula_database.h"
#include "catalogue/formula_object.h"
#include "engine/formula_expression.h"
#include "test_catalogue.h"
#include "test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using TestCatalogue::storm;

namespace {

QString displayText(TFormulaObject &f) {
  buildFormulaText(f);
  return f.A_显示公式;
}

CatalogueListingRow row(const QString &province, const QString &city, const QString &entry,
                        const QString &text) {
  return {province, city, entry, text, u"P≤10"_s, u"某市《公式》（可信度：中）"_s, u"中"_s};
}

} // namespace

class TestCatalogueListing : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // Provinces and cities in the pickers' order, each city's formulas as its list numbers them;
  // hidden rows, the placeholder of an automatic-choice city and formulas the user deleted are not
  // listed, a custom formula is, in the place the list gives it.
  void listsWhatThePickersReach() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TestCatalogue::Catalogue cat;
    StormRow a = storm(u"1"_s, u"四川"_s, u"成都"_s, 4386, u"50.752"_s, u"0.725"_s, {}, u"33.808"_s,
                       u"0.967"_s, u"短历时"_s, u"T≤180"_s, 1);
    a.source = u"成都市水务局（转引；可信度：中）"_s;
    StormRow b = storm(u"2"_s, u"四川"_s, u"成都"_s, 4386, u"12.527"_s, u"0.745"_s, {}, u"16.581"_s,
                       u"0.694"_s, u"长历时"_s, u"T>180"_s, 2);
    b.source = u"成都市水务局（转引；可信度：中）"_s;
    StormRow hidden = storm(u"3"_s, u"四川"_s, u"成都"_s, 4369, u"1"_s, u"0"_s, {}, u"1"_s, u"1"_s,
                            u"旧式"_s, {}, 3);
    hidden.hide = u"已被新式取代"_s;
    StormRow c = storm(u"4"_s, u"广东"_s, u"广州"_s, 4369, u"2001"_s, u"0.811"_s, {}, u"8"_s,
                       u"0.711"_s, u"总公式"_s, {}, 1);
    c.source = u"汇编（可信度：高）"_s;
    StormRow deleted = storm(u"5"_s, u"广东"_s, u"广州"_s, 4369, u"1"_s, u"0"_s, {}, u"1"_s, u"1"_s,
                             u"被用户删除"_s, {}, 2);
    deleted.source = u"汇编（可信度：中）"_s;
    cat.storm << a << b << hidden << c << deleted;
    cat.autocity << TestCatalogue::AutoCity{u"成都"_s, u"四川"_s, 5, 1, QString()};
    FormulaDatabase db;
    db.open(TestCatalogue::writeDatabase(dir.filePath(u"storm.db"_s), cat), {});
    const QStringList custom = {u"// 注释"_s, u"0|5"_s,
                                u"50001|广东|广州|4369|1600|0.846||7|0.656"_s};

    const QList<CatalogueListingRow> rows = buildCatalogueListing(db, custom, displayText);
    QCOMPARE(rows.size(), 4);
    const auto check = [&](int i, const QString &province, const QString &city,
                           const QString &entry, const QString &text, const QString &condition,
                           const QString &confidence) {
      QCOMPARE(rows[i].province, province);
      QCOMPARE(rows[i].city, city);
      QCOMPARE(rows[i].entry, entry);
      QCOMPARE(rows[i].formulaText, text);
      QCOMPARE(rows[i].condition, condition);
      QCOMPARE(rows[i].confidence, confidence);
    };
    check(0, u"广东"_s, u"广州"_s, u"公式一 总公式"_s, u"q=2001(1+0.811lgP)/(t+8)^0.711 (L/s.ha)"_s,
          QString(), u"高"_s);
    check(1, u"广东"_s, u"广州"_s, u"公式二 自定义"_s, u"q=1600(1+0.846lgP)/(t+7)^0.656 (L/s.ha)"_s,
          QString(), QString());
    check(2, u"四川"_s, u"成都"_s, u"公式一 短历时"_s,
          u"i=50.752(1+0.725lgP)/(t+33.808)^0.967 (mm/min)"_s, u"T≤180"_s, u"中"_s);
    check(3, u"四川"_s, u"成都"_s, u"公式二 长历时"_s,
          u"i=12.527(1+0.745lgP)/(t+16.581)^0.694 (mm/min)"_s, u"T>180"_s, u"中"_s);
    QCOMPARE(rows[0].source, u"汇编（可信度：高）"_s);
  }

  void confidenceOfSources_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("confidence");
    QTest::newRow("inside the closing bracket")
        << u"南京市水务局《通知》，2024年（转引，未见原文；可信度：中）"_s << u"中"_s;
    QTest::newRow("in a bracket of its own") << u"汇编（可信度：高）"_s << u"高"_s;
    QTest::newRow("without a bracket") << u"论文；可信度：低"_s << u"低"_s;
    QTest::newRow("none named") << u"广州市水务局《报告》（年最大值法）"_s << QString();
    QTest::newRow("named, but not at the end") << u"（可信度：中）另见某文"_s << QString();
    QTest::newRow("empty, a custom formula") << QString() << QString();
  }
  void confidenceOfSources() {
    QFETCH(QString, source);
    QFETCH(QString, confidence);
    QCOMPARE(confidenceOfSource(source), confidence);
  }

  void csvQuotesWhatNeedsIt_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << u"广州中心城区"_s << u"广州中心城区"_s;
    QTest::newRow("comma") << u"江南区域，江北区域, 其他"_s << u"\"江南区域，江北区域, 其他\""_s;
    QTest::newRow("double quote") << u"称\"城北\"式"_s << u"\"称\"\"城北\"\"式\""_s;
    QTest::newRow("line break") << u"第一行\n第二行"_s << u"\"第一行\n第二行\""_s;
    QTest::newRow("a formula for a spreadsheet")
        << u"=HYPERLINK(\"x\")"_s << u"\"'=HYPERLINK(\"\"x\"\")\""_s;
    QTest::newRow("plus") << u"+1"_s << u"'+1"_s;
    QTest::newRow("minus") << u"-2.5"_s << u"'-2.5"_s;
    QTest::newRow("at sign") << u"@sum"_s << u"'@sum"_s;
    QTest::newRow("a sign inside stays") << u"q=2001(1+0.811lgP)"_s << u"q=2001(1+0.811lgP)"_s;
    QTest::newRow("empty") << QString() << QString();
  }
  void csvQuotesWhatNeedsIt() {
    QFETCH(QString, field);
    QFETCH(QString, written);
    const QString csv = catalogueListingCsv({row(u"广东"_s, field, u"公式一"_s, u"q"_s)});
    const QString header = u"省/直辖市,市/地,公式,公式文本,适用条件,出处,可信度\r\n"_s;
    QCOMPARE(csv,
             header + u"广东,"_s + written + u",公式一,q,P≤10,某市《公式》（可信度：中）,中\r\n"_s);
  }

  void tableForTheTerminal() {
    const QString table =
        catalogueListingTable({row(u"广东"_s, u"广州"_s, u"公式一\t总公式"_s, u"q=1\r\n"_s),
                               row(u"四川"_s, u"成都"_s, u"公式一"_s, u"i"_s)});
    QCOMPARE(table, u"省/直辖市\t市/地\t公式\t公式文本\t适用条件\t出处\t可信度\n"
                    "广东\t广州\t公式一 总公式\tq=1  \tP≤10\t某市《公式》（可信度：中）\t中\n"
                    "四川\t成都\t公式一\ti\tP≤10\t某市《公式》（可信度：中）\t中\n"_s);
  }
};

LINSUAN_TEST(TestCatalogueListing)
#include "test_catalogue_listing.moc"
