// The segment entry dialog: the field layout of each mode and material, the unit conversions,
// refused numbers, modify from the grid's texts and insert before the selected segment.
#include "../detail_fixture.h"
#include "detail/ui/add_detail_data.h"
#include "detail/ui/detail_calc_panel.h"
#include "test_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <algorithm>

using namespace DetailTest;
using Mode = TFormAddDetailData::Mode;

namespace {

// The visible rows of the right column, top to bottom, by their field's objectName.
QStringList visibleRows(TFormAddDetailData &d) {
  QList<QWidget *> fields{d.cbb_Pipe,         d.cbb_Diameter,    d.edt_GouShen,
                          d.edt_GouKuan,      d.edt_BianPoXiShu, d.edt_GouCuCaoXiShu,
                          d.edt_HengGuanPoDu, d.edt_ZhuanFlow};
  fields.removeIf([](QWidget *w) { return w->isHidden(); });
  std::sort(fields.begin(), fields.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
  QStringList names;
  for (QWidget *w : fields)
    names << w->objectName();
  return names;
}

struct Panel {
  Fixture f;
  TDetailCalcPanel panel;
  Panel() {
    panel.setHost({[this] { return &f.session; }, [this] { return f.inputs; }, {}});
  }
  TFormAddDetailData &dialog() { return *panel.entryDialog(); }
};

} // namespace

class TestAddDetailData : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void layouts_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("slopeLabel");
    const QString pipeSlope = QStringLiteral("管道坡度:");
    const QString ditchSlope = QStringLiteral("明沟坡度");
    QTest::newRow("add pipe") << int(Mode::Add) << Pipe
                              << QStringList{"cbb_Pipe", "edt_HengGuanPoDu", "edt_ZhuanFlow"}
                              << pipeSlope;
    QTest::newRow("modify pipe") << int(Mode::Modify) << Pipe
                                 << QStringList{"cbb_Pipe", "cbb_Diameter", "edt_HengGuanPoDu",
                                                "edt_ZhuanFlow"}
                                 << pipeSlope;
    QTest::newRow("add trapezoid")
        << int(Mode::Add) << QStringLiteral("梯形明沟")
        << QStringList{"cbb_Pipe",          "edt_GouKuan",      "edt_BianPoXiShu",
                       "edt_GouCuCaoXiShu", "edt_HengGuanPoDu", "edt_ZhuanFlow"}
        << ditchSlope;
    QTest::newRow("insert rectangle")
        << int(Mode::Insert) << QStringLiteral("矩形暗沟")
        << QStringList{"cbb_Pipe",          "edt_GouShen",      "edt_GouKuan",
                       "edt_GouCuCaoXiShu", "edt_HengGuanPoDu", "edt_ZhuanFlow"}
        << ditchSlope;
  }
  void layouts() {
    QFETCH(int, mode);
    QFETCH(QString, material);
    QFETCH(QStringList, rows);
    QFETCH(QString, slopeLabel);
    TFormAddDetailData d(nullptr, nullptr);
    d.setMode(Mode(mode));
    d.setMaterials(QStringList{Pipe, QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"),
                               QStringLiteral("矩形暗沟"), QStringLiteral("梯形暗沟")},
                   Pipe);
    d.cbb_Pipe->setCurrentText(material);
    d.cbb_PipeChange();
    QCOMPARE(visibleRows(d), rows);
    QCOMPARE(d.lbl_HengGuanPoDu->text(), slopeLabel);
  }

  void addConvertsUnitsAndRefusesBadNumbers() {
    Panel p;
    p.panel.ShowAddSegmentDialog();
    TFormAddDetailData &d = p.dialog();
    QCOMPARE(d.windowTitle(), QStringLiteral("添加数据"));
    // The area's unit reads as written in drawings, and 2500 m² are 0.25 ha.
    QCOMPARE(d.cbb_WaterAreaUnit->currentText(), QStringLiteral("m²"));
    d.edt_WaterArea->setText(QStringLiteral("2500"));
    d.edt_PipeLength->setText(QStringLiteral("1.2"));
    d.cbb_PipeLengthUnit->setCurrentText(QStringLiteral("km"));
    QVERIFY(d.btn_AddClick());
    QCOMPARE(p.panel.detailState().DetailCalcList.size(), std::size_t(1));
    const TDetailCalcData &s = p.panel.detailState().DetailCalcList[0];
    QCOMPARE(s.D_本段汇水面积_ha, 0.25);
    QCOMPARE(s.D_管段长度_m, 1200.0);
    QCOMPARE(s.D_坡度千分之, 5.0); // the main window's default slope
    QCOMPARE(p.panel.grid()->item(0, 0)->text(), QStringLiteral("1-2"));

    d.edt_PipeLength->setText(QStringLiteral("1.2.3"));
    QVERIFY(!d.btn_AddClick());
    QCOMPARE(d.lastBalloonText(), QStringLiteral("出错：[管段长度]数值有误，请检查！"));
    QCOMPARE(p.panel.detailState().DetailCalcList.size(), std::size_t(1));

    // A sign cannot be typed.
    d.edt_RepeatYear->clear();
    QTest::keyClicks(d.edt_RepeatYear, QStringLiteral("-5"));
    QCOMPARE(d.edt_RepeatYear->text(), QStringLiteral("5"));
  }

  // Modify reads the grid's texts back: a ditch's depth and roughness, the shown precision, and
  // the branch fields zeroed when 有支管 is unchecked.
  void modifyFillsFromTheGrid() {
    Panel p;
    TDetailCalcData ditch = pipeSegment(1, QStringLiteral("矩形明沟"));
    ditch.D_管段长度_m = 30.1234;
    ditch.D_本段径流系数 = 0.6543;
    ditch.D_沟底宽_m = 0.4;
    ditch.D_沟深度_m = 0.25;
    ditch.D_粗糙系数 = 0.0125;
    ditch.D_支管汇水面积_ha = 0.5;
    ditch.D_支管径流系数 = 0.9;
    ditch.D_支管设计流量_ls = 20;
    p.panel.detailState().DetailCalcList = {ditch};
    p.panel.RefreshDetailGridRows(1, 1);
    p.panel.selectRow(1);
    p.panel.ShowModifySegmentDialog();
    TFormAddDetailData &d = p.dialog();
    QCOMPARE(d.windowTitle(), QStringLiteral("修改数据"));
    QCOMPARE(d.edt_GouShen->text(), QStringLiteral("0.25"));
    QCOMPARE(d.edt_GouCuCaoXiShu->text(), QStringLiteral("0.013"));
    QCOMPARE(d.edt_WaterAreaSub->text(), QStringLiteral("5000"));
    QVERIFY(d.chk_HaveSub->isChecked());
    QVERIFY(!d.edt_GouShen->isHidden());
    d.chk_HaveSub->setChecked(false);
    QVERIFY(d.btn_AddClick());
    const TDetailCalcData &s = p.panel.detailState().DetailCalcList[0];
    QCOMPARE(s.D_管段长度_m, 30.12);
    QCOMPARE(s.D_本段径流系数, 0.654);
    QCOMPARE(s.D_沟深度_m, 0.25);
    QCOMPARE(s.D_粗糙系数, 0.013);
    QCOMPARE(s.D_支管汇水面积_ha, 0.0);
    QCOMPARE(s.D_支管设计流量_ls, 0.0);
  }

  void modifyPipeTakesTheChosenDiameter() {
    Panel p;
    TDetailCalcData pipe = pipeSegment();
    pipe.D_管径前缀 = QStringLiteral("DN");
    pipe.D_管径mm = 600;
    pipe.D_内径mm = 570;
    p.panel.detailState().DetailCalcList = {pipe};
    p.panel.RefreshDetailGridRows(1, 1);
    p.panel.selectRow(1);
    p.panel.ShowModifySegmentDialog();
    TFormAddDetailData &d = p.dialog();
    QCOMPARE(d.cbb_Diameter->currentText(), QStringLiteral("DN600"));
    d.cbb_Diameter->setCurrentText(QStringLiteral("DN300"));
    QVERIFY(d.btn_AddClick());
    QCOMPARE(p.panel.detailState().DetailCalcList[0].D_管径mm, 300.0);
    QCOMPARE(p.panel.detailState().DetailCalcList[0].D_内径mm, 285.2);
  }

  void insertGoesBeforeTheSelectedSegment() {
    Panel p;
    for (double l : {1.0, 2.0, 3.0}) {
      TDetailCalcData s = pipeSegment();
      s.D_管段长度_m = l;
      p.panel.detailState().DetailCalcList.push_back(s);
    }
    p.panel.RefreshDetailGridRows(1, 3);
    p.panel.selectRow(2);
    p.panel.mni_InsertRowClick();
    TFormAddDetailData &d = p.dialog();
    QCOMPARE(d.windowTitle(), QStringLiteral("插入数据"));
    d.edt_PipeLength->setText(QStringLiteral("9"));
    QVERIFY(d.btn_AddClick());
    QList<double> lengths;
    for (const TDetailCalcData &s : p.panel.detailState().DetailCalcList)
      lengths << s.D_管段长度_m;
    QCOMPARE(lengths, (QList<double>{1, 9, 2, 3}));
    QCOMPARE(p.panel.grid()->rowCount(), 4);
    QCOMPARE(p.panel.grid()->item(3, 0)->text(), QStringLiteral("4-5"));
    QCOMPARE(p.panel.grid()->item(1, 1)->text(), QStringLiteral("9.00"));
  }

  void insertOnAnEmptyTableAdds() {
    Panel p;
    p.panel.mni_InsertRowClick();
    QCOMPARE(p.dialog().windowTitle(), QStringLiteral("添加数据"));
  }
};

LINSUAN_TEST(TestAddDetailData)
#include "test_add_detail_data.moc"
