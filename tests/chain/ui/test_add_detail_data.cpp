// The segment entry dialog: the field layout of each mode and material, the unit conversions,
// refused numbers, modify from the grid's texts and insert before the selected segment.
#include "../chain_fixture.h"
#include "chain/ui/add_detail_data.h"
#include "chain/ui/chain_calc_panel.h"
#include "test_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>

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
  DetailCalcPanel panel;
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
    QTest::newRow("insert rectangle") << int(Mode::Insert) << QStringLiteral("矩形暗沟")
                                      << QStringList{"cbb_Pipe", "edt_GouKuan", "edt_GouCuCaoXiShu",
                                                     "edt_HengGuanPoDu", "edt_ZhuanFlow"}
                                      << ditchSlope;
    QTest::newRow("modify trapezoid")
        << int(Mode::Modify) << QStringLiteral("梯形暗沟")
        << QStringList{"cbb_Pipe",          "edt_GouShen",      "edt_GouKuan",  "edt_BianPoXiShu",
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
    // No row runs into the note under the fields.
    for (QWidget *w : d.findChildren<QWidget *>())
      if (!w->isHidden() && w != d.lbl_SubNote && w->parentWidget() == &d &&
          w->x() >= d.lbl_SubNote->x() - 5)
        QVERIFY2(!w->geometry().intersects(d.lbl_SubNote->geometry()), qPrintable(w->objectName()));
  }

  // Add, insert and modify open on the window's materials and defaults with the same fields.
  void theThreeModesOffer_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("material");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("slope");
    QTest::addColumn<QString>("sideSlope");
    QTest::newRow("add pipe") << int(Mode::Add) << Pipe
                              << QStringList{"cbb_Pipe", "edt_HengGuanPoDu", "edt_ZhuanFlow"} << "5"
                              << "1.5";
    QTest::newRow("insert pipe") << int(Mode::Insert) << Pipe
                                 << QStringList{"cbb_Pipe", "edt_HengGuanPoDu", "edt_ZhuanFlow"}
                                 << "5"
                                 << "1.5";
    QTest::newRow("insert trapezoid")
        << int(Mode::Insert) << QStringLiteral("梯形明沟")
        << QStringList{"cbb_Pipe",          "edt_GouKuan",      "edt_BianPoXiShu",
                       "edt_GouCuCaoXiShu", "edt_HengGuanPoDu", "edt_ZhuanFlow"}
        << "5"
        << "1.5";
    QTest::newRow("modify pipe") << int(Mode::Modify) << Pipe
                                 << QStringList{"cbb_Pipe", "cbb_Diameter", "edt_HengGuanPoDu",
                                                "edt_ZhuanFlow"}
                                 << "3.00"
                                 << "2.00";
  }
  void theThreeModesOffer() {
    QFETCH(int, mode);
    QFETCH(QString, material);
    QFETCH(QStringList, rows);
    QFETCH(QString, slope);
    QFETCH(QString, sideSlope);
    Panel p;
    p.f.inputs.pipeMaterial = material;
    p.f.inputs.EditBianPoXiShu = QStringLiteral("1.5");
    TDetailCalcData first = pipeSegment();
    first.D_坡度千分之 = 3;
    p.panel.detailState().DetailCalcList = {first, pipeSegment()};
    p.panel.RefreshDetailGridRows(1, 2);
    p.panel.selectRow(2);
    if (Mode(mode) == Mode::Add)
      p.panel.ShowAddSegmentDialog();
    else if (Mode(mode) == Mode::Insert)
      p.panel.mni_InsertRowClick();
    else {
      p.panel.selectRow(1);
      p.panel.ShowModifySegmentDialog();
    }
    TFormAddDetailData &d = p.dialog();
    QCOMPARE(d.mode(), Mode(mode));
    QStringList offered;
    for (int i = 0; i < d.cbb_Pipe->count(); ++i)
      offered << d.cbb_Pipe->itemText(i);
    QCOMPARE(offered, (QStringList{Pipe, QStringLiteral("矩形明沟"), QStringLiteral("梯形明沟"),
                                   QStringLiteral("矩形暗沟"), QStringLiteral("梯形暗沟")}));
    QCOMPARE(d.cbb_Pipe->currentText(), material);
    QCOMPARE(visibleRows(d), rows);
    QCOMPARE(d.edt_HengGuanPoDu->text(), slope);
    QCOMPARE(d.edt_BianPoXiShu->text(), sideSlope);
  }

  // Values no segment can hold are refused at their field with a balloon; nothing changes.
  void refusesValuesOutsideTheLimits_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("balloon");
    QTest::newRow("runoff 7") << "edt_JingLiuXiShu"
                              << "7"
                              << "出错：[本段径流系数]7超出范围（应大于0且不大于1），请检查！";
    QTest::newRow("runoff 0") << "edt_JingLiuXiShu"
                              << "0"
                              << "出错：[本段径流系数]0超出范围（应大于0且不大于1），请检查！";
    QTest::newRow("length 12 km") << "edt_PipeLength"
                                  << "12000"
                                  << "出错：[管段长度]12000超出范围（应在0～10000m之间），请检查！";
    QTest::newRow("slope 1e300") << "edt_HengGuanPoDu" << QString(300, u'9')
                                 << "出错：[坡度]1E300超出范围（应在0～1000‰之间），请检查！";
    QTest::newRow("return period 0")
        << "edt_RepeatYear"
        << "0"
        << "出错：[重现期]0超出范围（应大于0且不大于1000年），请检查！";
    QTest::newRow("area 200 km2")
        << "edt_WaterArea"
        << "200000000"
        << "出错：[本段汇水面积]20000超出范围（应在0～10000ha之间），请检查！";
    QTest::newRow("side slope 0") << "edt_BianPoXiShu"
                                  << "0"
                                  << "出错：[边坡系数]0超出范围（应大于0且不大于20），请检查！";
  }
  void refusesValuesOutsideTheLimits() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, balloon);
    Panel p;
    p.f.inputs.pipeMaterial = QStringLiteral("梯形明沟");
    p.panel.ShowAddSegmentDialog();
    TFormAddDetailData &d = p.dialog();
    QVERIFY(d.btn_AddClick()); // the defaults are sound
    auto *edit = d.findChild<QLineEdit *>(field);
    QVERIFY(edit);
    edit->setText(text);
    QVERIFY(!d.btn_AddClick());
    QCOMPARE(d.lastBalloonText(), balloon);
    QCOMPARE(p.panel.detailState().DetailCalcList.size(), std::size_t(1));
  }

  // Enter in a field presses the action button, not "?"; "?" shows the branch picture whole.
  void enterAddsAndTheHintFitsItsPicture() {
    Panel p;
    p.panel.ShowAddSegmentDialog();
    TFormAddDetailData &d = p.dialog();
    QVERIFY(d.btn_Add->isDefault());
    QVERIFY(!d.btn_HelpSub->autoDefault() && !d.btn_HelpSub->isDefault());
    bool hintOpened = false;
    QTimer::singleShot(0, &d, [&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("FormMyHint") && w->isVisible()) {
          hintOpened = true;
          w->close();
        }
    });
    QTest::keyClick(d.edt_PipeLength, Qt::Key_Return);
    QVERIFY(!hintOpened);
    QCOMPARE(p.panel.detailState().DetailCalcList.size(), std::size_t(1));

    std::unique_ptr<QDialog> hint(d.branchHint());
    const QLabel *picture = hint->findChild<QLabel *>(QStringLiteral("img_Hint"));
    QVERIFY(picture && !picture->pixmap().isNull());
    QCOMPARE(hint->size(), picture->pixmap().deviceIndependentSize().toSize());
    QCOMPARE(hint->windowTitle(), QStringLiteral("支管提示"));
    // Centred over the dialog.
    QVERIFY((hint->frameGeometry().center() - d.frameGeometry().center()).manhattanLength() <= 2);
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
