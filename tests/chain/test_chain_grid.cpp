// The grid texts of the segment table and the edits of the chain.
#include "chain/calc_workbook.h"
#include "chain/chain_data_file.h"
#include "chain/chain_grid.h"
#include "chain_fixture.h"
#include "test_registry.h"

#include <QSet>
#include <QTest>

using namespace DetailTest;

namespace {

// The length is the only field changed from the fixture segment, so chainEdits can use it as a
// label and follow each segment through removals, moves and inserts.
TDetailCalcData named(double length) {
  TDetailCalcData d = pipeSegment();
  d.D_管段长度_m = length;
  return d;
}

// Reads the lengths in chain order, so the result of each edit compares as one list; for example,
// removing index 1 from {1, 2, 3, 4} gives {1, 3, 4}.
QList<double> lengths(const DetailCalcState &s) {
  QList<double> out;
  for (const TDetailCalcData &d : s.DetailCalcList)
    out << d.D_管段长度_m;
  return out;
}

// Every stored number 12.345678, with a branch, computed (an intensity): each column shows its
// value with its own decimals.
TDetailCalcData everyNumberSet() {
  TDetailCalcData d = pipeSegment();
  // std::get_if on the member variant matches only the double members. Text members, such as the
  // material, keep the values that pipeSegment gave them.
  for (const DetailColumnSpec &spec : detailColumnSchema())
    for (const StoredField &f : spec.fields)
      if (const auto *number = std::get_if<double TDetailCalcData::*>(&f.member))
        d.**number = 12.345678;
  // The prefix is text, so the loop does not reach it. With the prefix set, the diameter column
  // reads DN12.345678.
  d.D_管径前缀 = QStringLiteral("DN");
  return d;
}

} // namespace

// Each private slot is one Qt Test case, and each *_data slot feeds rows to the slot of the same
// name. LINSUAN_TEST at the end of the file registers the class.
class TestDetailGrid : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The column schema, column by column: its id is its place; its header without and with
  // branches; the text of a segment with nothing set (the empty rule) and with every number set
  // (the format); whether the calculation writes it; its workbook placeholder; the stored fields
  // it shows, by their data-file names.
  void columnSchema_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("branchHeader");
    QTest::addColumn<QString>("unset");
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<QByteArray>("placeholder");
    QTest::addColumn<QString>("fields");
    namespace C = DetailColumn;
    // Takes UTF-16 literals so that the Chinese headers and labels stand in the source as written.
    // Each row is named by its column index and its header, so a failing row shows which column it
    // is.
    const auto row = [](int column, const char16_t *header, const char16_t *branchHeader,
                        const char16_t *unset, const char16_t *set, bool computed,
                        const char *placeholder, const char16_t *fields) {
      QTest::addRow("%d %s", column, qPrintable(QString::fromUtf16(header)))
          << column << QString::fromUtf16(header) << QString::fromUtf16(branchHeader)
          << QString::fromUtf16(unset) << QString::fromUtf16(set) << computed
          << QByteArray(placeholder) << QString::fromUtf16(fields);
    };
    // The number column has no stored fields, so it shows nothing in either state. It is still
    // exported, under the placeholder 编号.
    row(C::Number, u"管段编号", u"管段编号", u"", u"", false, "编号", u"");
    // With nothing set, input columns such as length show "0", while computed ones stay empty.
    // Decimals differ by column: 12.345678 gives 12.35 here, 12.3457 for areas, 12.346 for
    // coefficients and 12.3 for the return period.
    row(C::Length, u"管段长度m", u"管段长度m", u"0", u"12.35", false, "2", u"管段长度");
    row(C::Area, u"汇水面积ha", u"本段面积ha", u"0", u"12.3457", false, "3", u"本段汇水面积");
    row(C::Runoff, u"径流系数", u"本段径流系数", u"0", u"12.346", false, "4", u"本段径流系数");
    row(C::Duration, u"降雨历时min", u"降雨历时min", u"", u"12.35", true, "5", u"降雨历时");
    row(C::PipeTime, u"管内时间min", u"管内时间min", u"", u"12.35", true, "6", u"管内时间");
    // The four branch columns have no placeholder, so they are the ones left out of the workbook's
    // 20 cells.
    row(C::BranchArea, u"支管面积ha", u"支管面积ha", u"", u"12.3457", false, "", u"支管汇水面积");
    row(C::BranchRunoff, u"支管径流系数", u"支管径流系数", u"", u"12.346", false, "",
        u"支管径流系数");
    row(C::BranchDuration, u"支管降雨历时min", u"支管降雨历时min", u"", u"12.35", false, "",
        u"支管降雨历时");
    row(C::BranchFlow, u"支管流量L/s", u"支管流量L/s", u"", u"12.35", false, "", u"支管设计流量");
    row(C::TransferredArea, u"转输面积ha", u"转输面积ha", u"", u"12.3457", true, "7",
        u"转输汇水面积");
    row(C::ReturnPeriod, u"重现期Y", u"重现期Y", u"0", u"12.3", false, "8", u"重现期");
    row(C::Intensity, u"暴雨强度L/s.ha", u"暴雨强度L/s.ha", u"", u"12.346", true, "9", u"暴雨强度");
    row(C::MeanRunoff, u"平均径流系数", u"平均径流系数", u"", u"12.346", true, "10",
        u"平均径流系数");
    row(C::UnitFlow, u"单位流量(L/s)/ha", u"单位流量(L/s)/ha", u"", u"12.346", true, "11",
        u"单位流量");
    row(C::AdditionalFlow, u"附加流量L/s", u"附加流量L/s", u"0", u"12.35", false, "12",
        u"附加流量");
    row(C::DesignFlow, u"设计流量L/s", u"设计流量L/s", u"", u"12.35", true, "13", u"设计流量");
    row(C::Material, u"管(沟)材质", u"管(沟)材质", u"测试钢管", u"测试钢管", false, "管材",
        u"管道材质、粗糙系数、边坡系数");
    // The diameter and inner diameter columns print the stored number unrounded, and the diameter
    // column puts its prefix in front.
    row(C::Diameter, u"管径|沟底宽(m)", u"管径|沟底宽(m)", u"", u"DN12.345678", false, "管径",
        u"管径、管径前缀、沟底宽");
    row(C::InnerDiameter, u"内径mm|沟W×H(m)", u"内径mm|沟W×H(m)", u"", u"12.345678", true, "16",
        u"内径、沟深度");
    row(C::Slope, u"坡度‰", u"坡度‰", u"0", u"12.35", false, "17", u"坡度");
    row(C::Velocity, u"流速m/s", u"流速m/s", u"", u"12.35", true, "18", u"流速");
    row(C::Capacity, u"排水能力L/s", u"排水能力L/s", u"", u"12.35", true, "19", u"排水能力");
    row(C::Fall, u"管道坡降m", u"管道坡降m", u"", u"12.35", true, "20", u"管道坡降");
  }
  void columnSchema() {
    QFETCH(int, column);
    QFETCH(QString, header);
    QFETCH(QString, branchHeader);
    QFETCH(QString, unset);
    QFETCH(QString, set);
    QFETCH(bool, computed);
    QFETCH(QByteArray, placeholder);
    QFETCH(QString, fields);
    // The schema is indexed by column number, and the id stored in each entry must equal that
    // index.
    const DetailColumnSpec &spec = detailColumnSchema()[size_t(column)];
    QCOMPARE(int(spec.id), column);
    QCOMPARE(detailGridHeaders(false).at(column), header);
    QCOMPARE(detailGridHeaders(true).at(column), branchHeader);
    const auto id = DetailColumn::Id(column);
    // Only the material is set, so the unset texts come from the default values. The material text
    // is the same in both states because both segments carry the fixture's material.
    TDetailCalcData nothing;
    nothing.D_管道材质 = Pipe;
    QCOMPARE(detailCellText(nothing, id, false), unset);
    QCOMPARE(detailCellText(everyNumberSet(), id, false), set);
    QCOMPARE(spec.computed, computed);
    QCOMPARE(spec.placeholder, placeholder);
    // A column counts as exported exactly when its placeholder is not empty.
    QCOMPARE(spec.inWorkbook(), !placeholder.isEmpty());
    QStringList labels;
    for (const StoredField &f : spec.fields)
      labels << f.label;
    // The labels are joined with 、 to compare with the fields column; the number column, having no
    // fields, gives the empty string.
    QCOMPARE(labels.join(QStringLiteral("、")), fields);
    // The row texts are the cells of the columns after the number.
    if (column > 0)
      QCOMPARE(detailGridRowTexts(everyNumberSet(), false).at(column - 1), set);
  }

  // The schema as a whole: the workbook's 20 cells under distinct placeholders, in column order;
  // each stored field of a segment in exactly one column, the data file's record naming exactly
  // those fields; a number column with one stored number.
  void columnSchemaIsConsistent() {
    // placeholders catches a placeholder used twice, and seen catches a stored field shown in two
    // columns.
    QSet<QByteArray> placeholders;
    QStringList labels;
    QSet<QString> seen;
    int exported = 0;
    for (const DetailColumnSpec &spec : detailColumnSchema()) {
      if (spec.inWorkbook()) {
        ++exported;
        // The failure message names the duplicated placeholder.
        QVERIFY2(!placeholders.contains(spec.placeholder), spec.placeholder.constData());
        placeholders.insert(spec.placeholder);
      }
      // A Fixed-format column must hold exactly one double member, the number it formats.
      if (spec.format == CellFormat::Fixed) {
        QCOMPARE(spec.fields.size(), size_t(1));
        QVERIFY(std::holds_alternative<double TDetailCalcData::*>(spec.fields.front().member));
      }
      for (const StoredField &f : spec.fields) {
        QVERIFY2(!seen.contains(f.label), qPrintable(f.label));
        seen.insert(f.label);
        labels << f.label;
        // The label lookup from a member must agree with the label in the schema.
        QCOMPARE(detailFieldLabel(f.member), f.label);
      }
    }
    // The 24 columns listed in columnSchema_data, minus the four branch columns, leave 20 exported
    // columns. The export row built from an empty list has that many entries too.
    QCOMPARE(exported, 20);
    QCOMPARE(calcWorkbookExportRow(QStringList{}).size(), exported);
    // Both lists are sorted, so only which fields the record names counts, not their order.
    QStringList record = detailRecordFieldLabels();
    QCOMPARE(record.size(), DetailRecordFields);
    record.sort();
    labels.sort();
    QCOMPARE(record, labels);
  }

  // Columns 17 to 19 by kind: the texts the modify dialog reads back.
  void materialColumns_data() {
    // cells are the texts of the material, diameter and inner diameter columns.
    QTest::addColumn<QString>("material");
    QTest::addColumn<bool>("byInner");
    QTest::addColumn<double>("depth");
    QTest::addColumn<QStringList>("cells");
    // The roughness 0.0125 prints with three decimals as 0.013 and the side slope 1.5 as 1.50. The
    // width 0.4 and depth 0.25 make both 0.40 and 0.40×0.25.
    QTest::newRow("trapezoid") << QStringLiteral("梯形明沟") << false << 0.25
                               << QStringList{QStringLiteral("梯形明沟 n=0.013 m=1.50"),
                                              QStringLiteral("0.40"), QStringLiteral("0.40×0.25")};
    // The rectangular covered ditch prints no side slope, and with a depth of 0 its third cell
    // stays empty.
    QTest::newRow("rectangle, no depth yet")
        << QStringLiteral("矩形暗沟") << false << 0.0
        << QStringList{QStringLiteral("矩形暗沟 n=0.013"), QStringLiteral("0.40"), QString()};
    // For a pipe, byInner picks which diameter the third column shows: 285.2 (inner) or 300
    // (nominal).
    QTest::newRow("pipe by inner diameter")
        << Pipe << true << 0.0
        << QStringList{Pipe, QStringLiteral("DN300"), QStringLiteral("285.2")};
    QTest::newRow("pipe by nominal diameter")
        << Pipe << false << 0.0
        << QStringList{Pipe, QStringLiteral("DN300"), QStringLiteral("300")};
  }
  void materialColumns() {
    QFETCH(QString, material);
    QFETCH(bool, byInner);
    QFETCH(double, depth);
    QFETCH(QStringList, cells);
    TDetailCalcData d = pipeSegment(1, material);
    d.D_粗糙系数 = 0.0125;
    d.D_沟边坡系数 = 1.5;
    d.D_沟底宽_m = 0.4;
    d.D_沟深度_m = depth;
    // Diameters are written only for a pipe or for a ditch with a depth. The ditch without a depth
    // keeps the fixture's diameter fields and still shows 0.40.
    if (!isDetailZero(depth) || material == Pipe) {
      d.D_管径前缀 = material == Pipe ? QStringLiteral("DN") : QString();
      d.D_管径mm = material == Pipe ? 300 : 0;
      d.D_内径mm = material == Pipe ? 285.2 : 0;
    }
    const QStringList row = detailGridRowTexts(d, byInner);
    // There is one text for each column except the number column, which is why Material - 1
    // locates the material cell.
    QCOMPARE(row.size(), DetailGridColumns - 1);
    QCOMPARE(row.mid(DetailColumn::Material - 1, 3), cells);
    // What the modify dialog reads back from them.
    if (material.contains(QStringLiteral("沟"))) {
      // In the rectangle's text nothing follows 0.013, so this expects extractBetween to return
      // the rest of the text when the end marker is absent.
      QCOMPARE(extractBetween(cells[0], QStringLiteral("n="), QStringLiteral(" ")),
               QStringLiteral("0.013"));
      if (!isDetailZero(depth))
        QCOMPARE(extractBetween(cells[2], QStringLiteral("×"), QStringLiteral(" ")),
                 QStringLiteral("0.25"));
    }
  }

  // Formats, and the cells that stay empty until the segment is calculated.
  void uncalculatedAndCalculatedRows() {
    // The first argument lands in the area column, and 0.0012 shows with four decimals.
    TDetailCalcData d = pipeSegment(0.0012);
    d.D_管段长度_m = 30.1234;
    d.D_本段径流系数 = 0.6543;
    d.D_重现期_y = 3;
    QStringList row = detailGridRowTexts(d, false);
    // 30.1234 shows as 30.12 and 0.6543 as 0.654.
    QCOMPARE(row[0], QStringLiteral("30.12"));
    QCOMPARE(row[1], QStringLiteral("0.0012"));
    QCOMPARE(row[2], QStringLiteral("0.654"));
    QCOMPARE(row[3], QString()); // duration
    QCOMPARE(row[9], QString()); // transferred area of an uncalculated first segment
    // A return period of 3 prints with one decimal, as 3.0.
    QCOMPARE(row[10], QStringLiteral("3.0"));
    QCOMPARE(row[14], QStringLiteral("0"));    // additional flow always shown; zero prints as 0
    QCOMPARE(row[15], QString());              // design flow
    QCOMPARE(row[17], QString());              // no diameter yet
    QCOMPARE(row[19], QStringLiteral("5.00")); // slope always shown
    QCOMPARE(row[22], QString());              // fall, until calculated
    for (int c : {5, 6, 7, 8})
      QCOMPARE(row[c], QString()); // no branch

    // Once an intensity and a duration are set, the transferred area shows 0 instead of staying
    // empty, and the intensity shows 320.465.
    d.D_暴雨强度_lsha = 320.4652;
    d.D_汇流时间_min = 10;
    // Once a branch exists, all four branch cells are shown. The branch duration, left at 0,
    // prints as 0, the others as 0.5000, 0.900 and 20.00.
    d.D_支管汇水面积_ha = 0.5;
    d.D_支管径流系数 = 0.9;
    d.D_支管设计流量_ls = 20;
    row = detailGridRowTexts(d, false);
    QCOMPARE(row[9], QStringLiteral("0")); // calculated first segment: transferred area 0
    QCOMPARE(row[11], QStringLiteral("320.465"));
    QCOMPARE(row[3], QStringLiteral("10.00"));
    QCOMPARE(row.mid(5, 4), (QStringList{QStringLiteral("0.5000"), QStringLiteral("0.900"),
                                         QStringLiteral("0"), QStringLiteral("20.00")}));
  }

  void headersAndWidths() {
    // The measure counts characters, so the expected widths are header lengths plus fixed padding.
    const auto measure = [](const QString &s) { return int(s.size()); };
    const QStringList plain = detailGridHeaders(false);
    const QStringList branched = detailGridHeaders(true);
    QCOMPARE(plain.size(), DetailGridColumns);
    QCOMPARE(plain.mid(2, 2),
             (QStringList{QStringLiteral("汇水面积ha"), QStringLiteral("径流系数")}));
    QCOMPARE(branched.mid(2, 2),
             (QStringList{QStringLiteral("本段面积ha"), QStringLiteral("本段径流系数")}));
    QCOMPARE(plain[19], QStringLiteral("内径mm|沟W×H(m)"));

    const auto w = detailGridColumnWidths(false, measure);
    const auto wb = detailGridColumnWidths(true, measure);
    // Without branches, the four branch columns 6 to 9 get width -1.
    for (int c : {6, 7, 8, 9})
      QCOMPARE(w[c], -1);
    // With branches, column 6 gets its header length plus 10, column 8 stays at -1, and the
    // material column 17 has a fixed width of 120.
    QCOMPARE(wb[6], int(branched[6].size()) + 10);
    QCOMPARE(wb[8], -1);
    QCOMPARE(wb[17], 120);
    QCOMPARE(w[0], int(plain[0].size()) + 10);
  }

  void extractBetweenMarkers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("expected");
    // The side slope sits at the end of this text, after the last space.
    QTest::newRow("side slope at the end")
        << QStringLiteral("梯形明沟 n=0.013 m=2.00") << QStringLiteral("m=") << QStringLiteral(" ")
        << QStringLiteral("2.00");
    // An empty start marker reads from the beginning, and an empty end marker reads to the end.
    QTest::newRow("empty start marker")
        << QStringLiteral("ab cd") << QString() << QStringLiteral(" ") << QStringLiteral("ab");
    QTest::newRow("empty end marker") << QStringLiteral("0.40×0.25") << QStringLiteral("×")
                                      << QString() << QStringLiteral("0.25");
    // When the start marker is missing, the result is an empty string.
    QTest::newRow("missing start marker")
        << QStringLiteral("矩形明沟 n=0.013") << QStringLiteral("m=") << QStringLiteral(" ")
        << QString();
  }
  void extractBetweenMarkers() {
    QFETCH(QString, text);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, expected);
    QCOMPARE(extractBetween(text, start, end), expected);
  }

  // Trace: removing index 1 from {1,2,3,4} gives {1,3,4}. Moving up at the top or down at the
  // bottom returns false and changes nothing. Down(0) then gives {3,1,4}, and up(2) gives {3,4,1}.
  void chainEdits() {
    DetailCalcState s;
    for (double l : {1.0, 2.0, 3.0, 4.0})
      s.DetailCalcList.push_back(named(l));
    QVERIFY(s.removeSegment(1));
    QCOMPARE(lengths(s), (QList<double>{1, 3, 4}));
    QVERIFY(!s.moveSegmentUp(0));
    QVERIFY(!s.moveSegmentDown(2));
    QCOMPARE(lengths(s), (QList<double>{1, 3, 4}));
    QVERIFY(s.moveSegmentDown(0));
    QVERIFY(s.moveSegmentUp(2));
    QCOMPARE(lengths(s), (QList<double>{3, 4, 1}));
    // The insert goes before index 1, giving {3,9,4,1}; removing index 4 then fails because only
    // indices 0 to 3 exist.
    QVERIFY(s.insertSegment(1, named(9))); // before the segment 2-3
    QCOMPARE(lengths(s), (QList<double>{3, 9, 4, 1}));
    QVERIFY(!s.removeSegment(4));
    // A branch area on any one segment is enough for HasBranchArea.
    s.DetailCalcList[2].D_支管汇水面积_ha = 0.1;
    QVERIFY(s.HasBranchArea());
    // The total text is shown only when totalsSet is true, with four decimals. clearAll empties
    // the chain and resets the totals to 0.0000 and 0.00.
    s.totalArea_ha = 5;
    s.totalsSet = true;
    QCOMPARE(s.totalAreaText(), QStringLiteral("5.0000"));
    s.clearAll();
    QVERIFY(s.DetailCalcList.empty());
    QCOMPARE(s.totalAreaText(), QStringLiteral("0.0000"));
    QCOMPARE(s.totalPipeLengthText(), QStringLiteral("0.00"));
    QVERIFY(!s.HasBranchArea());
  }
};

LINSUAN_TEST(TestDetailGrid)
#include "test_chain_grid.moc"
