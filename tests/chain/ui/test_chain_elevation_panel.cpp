// Elevations in the window: the ground fields of the segment dialog, the elevation columns of the
// grid (only for a chain with elevation inputs), the settings dialog, a pasted column of ground
// elevations, and the data file written and read by the panel.
#include "../chain_fixture.h"
#include "chain/chain_elevation_columns.h"
#include "chain/ui/chain_calc_panel.h"
#include "chain/ui/elevation_settings_dialog.h"
#include "common/ui/file_dialogs.h"
#include "test_registry.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

using namespace DetailTest;

namespace {

struct ElevationPanel {
  Fixture fixture;
  DetailCalcPanel panel;
  QStringList boxes;
  QString chosenPath;

  ElevationPanel() {
    panel.setHost({[this] { return &fixture.session; }, [this] { return fixture.inputs; },
                   [this](CalcEdit, const QString &text) { boxes << text; }});
    panel.showError = [this](const QString &text) { boxes << text; };
    panel.showInformation = [this](const QString &text, const QString &) { boxes << text; };
    panel.askQuestion = [](const QString &, const QString &) { return true; };
    panel.confirm = [](const QString &, const QString &) { return true; };
    panel.askSaveFileName = [this](const QString &) { return chosenPath; };
    panel.askOpenFileName = [this](const QString &) { return chosenPath; };
    panel.applyFileSettings = [](const DetailFileLoad &) {};
  }
  DetailCalcState &state() { return panel.detailState(); }
  QString cell(int row, int column) const {
    const QTableWidgetItem *item = panel.grid()->item(row - 1, column);
    return item ? item->text() : QString();
  }
  QString header(int column) const {
    const QTableWidgetItem *item = panel.grid()->horizontalHeaderItem(column);
    return item ? item->text() : QString();
  }
  // Adds a segment of 100 m through the dialog with the ground fields as given.
  bool add(const QString &groundStart, const QString &groundEnd) {
    TFormAddDetailData *dialog = panel.entryDialog();
    if (!dialog) {
      panel.ShowAddSegmentDialog();
      dialog = panel.entryDialog();
    }
    dialog->edt_PipeLength->setText(QStringLiteral("100"));
    dialog->edt_GroundStart->setText(groundStart);
    dialog->edt_GroundEnd->setText(groundEnd);
    return dialog->btn_AddClick();
  }
};

constexpr int FirstElevation = DetailGridColumns + 1;

} // namespace

class TestChainElevationPanel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  // The dialog stores the ground of both manholes; the next segment starts at the last end. The
  // elevation columns appear with the first ground elevation and fill once the chain is
  // computed; a modify shows the ground again.
  void groundFromTheDialogToTheGrid() {
    ElevationPanel p;
    QVERIFY(p.add(QString(), QString()));
    QCOMPARE(p.panel.grid()->columnCount(), DetailGridColumns + 1);
    p.panel.CalcDetailNetwork(false);
    QVERIFY(p.state().computed);

    p.panel.selectRow(1);
    p.panel.ShowModifySegmentDialog();
    TFormAddDetailData *modify = p.panel.entryDialog();
    QCOMPARE(modify->edt_GroundStart->text(), QString());
    modify->edt_GroundStart->setText(QStringLiteral("10.5"));
    modify->edt_GroundEnd->setText(QStringLiteral("10.2"));
    QVERIFY(modify->btn_AddClick());
    modify->close();
    QCOMPARE(p.state().DetailCalcList[0].D_起点地面标高_m, std::optional<double>(10.5));
    QVERIFY(!p.state().computed);
    QCOMPARE(p.panel.grid()->columnCount(), FirstElevation + ElevationColumns);
    QCOMPARE(p.header(FirstElevation), QStringLiteral("地面标高(起)m"));
    QCOMPARE(p.header(FirstElevation + 7), QStringLiteral("覆土(终)m"));
    QCOMPARE(p.cell(1, FirstElevation), QStringLiteral("10.500"));

    p.panel.ShowAddSegmentDialog();
    QCOMPARE(p.panel.entryDialog()->edt_GroundStart->text(), QStringLiteral("10.2"));
    QVERIFY(p.add(QStringLiteral("10.2"), QStringLiteral("10.0")));
    // The dialog stays open for the next one, which starts at 10.0.
    QCOMPARE(p.panel.entryDialog()->edt_GroundStart->text(), QStringLiteral("10"));
    QCOMPARE(p.panel.entryDialog()->edt_GroundEnd->text(), QString());
    p.panel.CalcDetailNetwork(false);
    QVERIFY(p.state().computed);
    const ChainElevation e = computeChainElevation(p.state().DetailCalcList, {});
    QVERIFY2(e.computed(), qPrintable(e.missing));
    QCOMPARE(p.cell(2, FirstElevation + ElevationColumn::InvertStart),
             QString::number(e.profile.segments[1].invertStart, 'f', 3));
    QCOMPARE(p.cell(1, FirstElevation + ElevationColumn::CoverStart), QStringLiteral("0.70"));

    p.panel.selectRow(2);
    p.panel.ShowModifySegmentDialog();
    QCOMPARE(p.panel.entryDialog()->edt_GroundStart->text(), QStringLiteral("10.2"));
    QCOMPARE(p.panel.entryDialog()->edt_GroundEnd->text(), QStringLiteral("10"));
  }

  // A ground that is no number or far outside any site is refused, naming the field; nothing
  // is added.
  void refusesABadGround() {
    ElevationPanel p;
    QVERIFY(!p.add(QStringLiteral("1.2.3"), QString()));
    QCOMPARE(p.panel.entryDialog()->lastBalloonText(),
             QStringLiteral("出错：[起点地面标高]数值有误，请检查！"));
    QVERIFY(!p.add(QString(), QStringLiteral("12000")));
    QCOMPARE(p.panel.entryDialog()->lastBalloonText(),
             QStringLiteral("出错：[终点地面标高]12000超出范围（应在-500～9000m之间），请检查！"));
    QVERIFY(p.state().DetailCalcList.empty());
  }

  // The settings dialog: a change marks the chain changed and shows the elevation columns; a
  // value outside its limits keeps the dialog open with the reason.
  void settingsDialog() {
    ElevationPanel p;
    QVERIFY(p.add(QString(), QString()));
    p.panel.CalcDetailNetwork(false);
    QString refused;
    p.panel.runElevationDialog = [&refused](QDialog &d) {
      auto &dialog = static_cast<ElevationSettingsDialog &>(d);
      dialog.edt_DropLimit->setText(QStringLiteral("0"));
      dialog.accept();
      refused = dialog.lbl_Problem->text();
      dialog.edt_DropLimit->setText(QStringLiteral("1.5"));
      dialog.cbb_Connection->setCurrentIndex(int(NodeConnection::WaterSurfaceMatching));
      dialog.accept();
      return dialog.result() == QDialog::Accepted;
    };
    p.panel.showElevationSettings();
    QCOMPARE(refused, QStringLiteral("出错：跌水井限值0超出范围（应大于0m且不大于100m）"));
    QCOMPARE(p.state().elevation.connection, NodeConnection::WaterSurfaceMatching);
    QCOMPARE(p.state().elevation.dropLimit, 1.5);
    QVERIFY(!p.state().computed);
    QCOMPARE(p.panel.grid()->columnCount(), FirstElevation + ElevationColumns);
  }

  // A pasted column fills the ground of every manhole; one that does not fit changes nothing and
  // says why. Saved, the chain is a 1.40 file that loads back with its ground and settings.
  void pasteSaveAndLoad() {
    ElevationPanel p;
    QVERIFY(p.add(QString(), QString()));
    QVERIFY(p.add(QString(), QString()));
    QCOMPARE(p.panel.pasteGround(QStringLiteral("12\n11.8")),
             QStringLiteral("粘贴的地面标高有2行，应有3行（每个检查井一行，从检查井1起）"));
    QCOMPARE(p.boxes.back(), QStringLiteral("出错：粘贴的地面标高有2行，应有3行（每个检查井一行，"
                                            "从检查井1起）。地面标高未改变。"));
    QVERIFY(!p.state().DetailCalcList[0].D_起点地面标高_m);
    QVERIFY(p.panel.pasteGround(QStringLiteral("12\n11.8\n11.5\n")).isEmpty());
    QCOMPARE(p.state().DetailCalcList[1].D_起点地面标高_m, std::optional<double>(11.8));
    QCOMPARE(p.cell(2, FirstElevation + 1), QStringLiteral("11.500"));
    p.state().elevation.coverPlace = CoverPlace::Sidewalk;

    p.chosenPath = QDir(p.fixture.session.userFilesFolder()).filePath(QStringLiteral("e.txt"));
    p.panel.SaveDetailData();
    const DetailFileLoad saved = readDetailDataFile(p.chosenPath);
    QCOMPARE(saved.version, QStringLiteral("1.40"));

    ElevationPanel q;
    q.chosenPath = p.chosenPath;
    q.panel.LoadDetailData();
    QCOMPARE(q.state().elevation.coverPlace, CoverPlace::Sidewalk);
    QCOMPARE(q.state().DetailCalcList[1].D_终点地面标高_m, std::optional<double>(11.5));
    QCOMPARE(q.cell(1, FirstElevation), QStringLiteral("12.000"));

    // Cleared, the ground goes with the segments; the settings stay and keep the columns.
    q.panel.ClearAllData();
    QCOMPARE(q.panel.grid()->columnCount(), FirstElevation + ElevationColumns);
    q.state().elevation = {};
    q.panel.ClearAllData();
    QCOMPARE(q.panel.grid()->columnCount(), FirstElevation);
  }
};

LINSUAN_TEST(TestChainElevationPanel)
#include "test_chain_elevation_panel.moc"
