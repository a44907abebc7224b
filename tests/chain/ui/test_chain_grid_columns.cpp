// The chain's grid shows its texts whole: a column grows to its widest text, up to a limit past
// which the cell shows the whole text as its tip.
#include "../chain_fixture.h"
#include "chain/ui/chain_calc_panel.h"
#include "test_registry.h"

#include <QTableWidget>
#include <QTest>

using namespace DetailTest;
using namespace Qt::StringLiterals;

class TestDetailGridColumns : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void columnsFitTheirTexts() {
    Fixture fixture;
    DetailCalcPanel panel;
    panel.setHost({[&fixture] { return &fixture.session; }, [&fixture] { return fixture.inputs; },
                   [](CalcEdit, const QString &) {}});
    TDetailCalcData ditch = pipeSegment(0.5, u"梯形明沟"_s);
    ditch.D_粗糙系数 = 0.013;
    ditch.D_沟底宽_m = 0.6;
    ditch.D_沟深度_m = 0.5;
    ditch.D_沟边坡系数 = 1.5;
    const QString longName = u"某厂家定制加强型双壁波纹缠绕结构壁高密度聚乙烯排水管（环刚度SN8）"_s;
    panel.detailState().DetailCalcList = {pipeSegment(0.25), ditch, pipeSegment(0.3, longName)};
    panel.RefreshDetailGridRows(1, 3);

    QTableWidget *grid = panel.grid();
    const QFontMetrics metrics(grid->font());
    int materialColumn = -1;
    for (int c = 0; c < grid->columnCount(); ++c)
      if (grid->item(1, c) && grid->item(1, c)->text().startsWith(u"梯形明沟"_s))
        materialColumn = c;
    QVERIFY(materialColumn >= 0);
    // Every text that is not too long for any column fits its column whole.
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < grid->columnCount(); ++c) {
        const QTableWidgetItem *item = grid->item(r, c);
        if (!item || grid->isColumnHidden(c) || item->text().isEmpty())
          continue;
        QVERIFY2(metrics.horizontalAdvance(item->text()) < grid->columnWidth(c),
                 qPrintable(u"row %1 column %2 “%3” in %4 px"_s.arg(r)
                                .arg(c)
                                .arg(item->text())
                                .arg(grid->columnWidth(c))));
      }
    QVERIFY(grid->item(1, materialColumn)->text().contains(u"n=0.013"_s));
    // The very long name is cut at the limit and shows whole as the tip; short ones have none.
    const QTableWidgetItem *cut = grid->item(2, materialColumn);
    QCOMPARE(cut->text(), longName);
    QVERIFY(metrics.horizontalAdvance(longName) > grid->columnWidth(materialColumn));
    QCOMPARE(cut->toolTip(), longName);
    QVERIFY(grid->item(1, materialColumn)->toolTip().isEmpty());
    QVERIFY(grid->columnWidth(materialColumn) < 400);

    // A new table starts narrow again.
    panel.RefreshStringGridHeader(true, false);
    QVERIFY(grid->columnWidth(materialColumn) < metrics.horizontalAdvance(longName));
  }
};

LINSUAN_TEST(TestDetailGridColumns)
#include "test_chain_grid_columns.moc"
