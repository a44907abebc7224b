// The tool windows offscreen: how they are filled, what recalculates and what waits for
// "计  算", their balloons and messages, and the pipe editor's rows and saving.
#include "hydraulics/custom_pipe_file.h"
#include "session/calc_session.h"
#include "test_catalogue.h"
#include "test_registry.h"
#include "test_support.h"
#include "tools/ui/form_pipe_calc.h"
#include "tools/ui/form_pipe_info.h"
#include "tools/ui/form_rect_ditch_calc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

namespace {
const QString Pvc = u"PVC管"_s;
const QString Steel = u"钢管甲"_s;
const QStringList DitchNames{u"矩形明沟"_s, u"梯形明沟"_s, u"矩形暗沟"_s, u"梯形暗沟"_s};

template <typename T> T *child(QWidget *w, const char *name) {
  T *c = w->findChild<T *>(QString::fromLatin1(name));
  if (!c)
    qFatal("no child %s", name);
  return c;
}
} // namespace

class TestToolWindows : public QObject {
  Q_OBJECT
  QTemporaryDir m_dir;
  QByteArray m_catalogue;
  std::unique_ptr<CalcSession> m_session;

private Q_SLOTS:
  void initTestCase() {
    TestCatalogue::Catalogue cat;
    cat.pipe << PipeRow{Pvc, u"塑料管"_s, u"110|160|200"_s, u"103.6|152|190"_s, u"dn"_s, 0.011}
             << PipeRow{Steel, u"钢管"_s, u"100|150"_s, u"95|145"_s, u"DN"_s, 0.012};
    QFile file(TestCatalogue::writeDatabase(m_dir.filePath(u"catalogue.db"_s), cat));
    QVERIFY(file.open(QIODevice::ReadOnly));
    m_catalogue = file.readAll();
  }
  void init() {
    CalcSession::Sources s;
    s.exeFolder = m_dir.path() + u'/';
    s.databaseBytes = m_catalogue;
    s.key = QByteArray();
    s.databaseVersion = u"2.35"_s;
    s.measure = TestSupport::simpleMeasurer();
    m_session = std::make_unique<CalcSession>(s);
    m_session->openOrThrow();
    QFile::remove(m_session->pipes().customFilePath());
  }
  void cleanup() {
    QFile::remove(m_session->pipes().customFilePath());
    m_session.reset();
  }

  void pipeToolOpening() {
    TFormPipeCalc form(*m_session);
    QStringList errors;
    form.showError = [&errors](const QString &t) { errors << t; };
    // The main window's list with the ditch kinds and a ditch kind selected.
    form.fillFromMainWindow(QStringList{Pvc, Steel} + DitchNames, 4, u"10"_s, 10);
    auto *pipes = child<QComboBox>(&form, "cbb_Pipe");
    QCOMPARE(pipes->count(), 2);
    QCOMPARE(pipes->currentText(), Pvc);
    auto *diameters = child<QComboBox>(&form, "cbb_Diameter");
    QCOMPARE(diameters->count(), 3);
    QCOMPARE(diameters->itemText(0), u"dn110"_s);
    QVERIFY(!diameters->isEnabled());
    auto *result = child<QLabel>(&form, "lbl_RealFlow");
    QVERIFY2(result->text().startsWith(u"管径：dn160；"_s), qPrintable(result->text()));
    QCOMPARE(diameters->currentText(), u"dn160"_s);
    QVERIFY(errors.isEmpty());

    // Flow 0 from the main window: the first calculation stops without a hint.
    TFormPipeCalc zero(*m_session);
    int hints = 0;
    connect(&zero, &TFormPipeCalc::inputRejected, this, [&hints] { ++hints; });
    zero.fillFromMainWindow({Pvc}, 0, u"10"_s, 0);
    QCOMPARE(child<QLineEdit>(&zero, "edt_Flow")->text(), u"0"_s);
    QCOMPARE(child<QLabel>(&zero, "lbl_RealFlow")->text(),
             u"雨水管道最大排水量：100.00 L/s (100.00 m3/h)"_s);
    QCOMPARE(hints, 0);
  }

  void pipeToolRecalculatesOnlyOnRequest() {
    TFormPipeCalc form(*m_session);
    QStringList errors;
    form.showError = [&errors](const QString &t) { errors << t; };
    QStringList hints;
    connect(&form, &TFormPipeCalc::inputRejected, this,
            [&hints](QWidget *w, const QString &t) { hints << w->objectName() + u' ' + t; });
    form.fillFromMainWindow({Pvc, Steel}, 0, u"10"_s, 10);
    form.show();
    auto *result = child<QLabel>(&form, "lbl_RealFlow");
    const QString first = result->text();
    // The mode and the unit change nothing until 计算.
    child<QComboBox>(&form, "cbb_Flow")->setCurrentIndex(2);
    child<QRadioButton>(&form, "rb_ByDiameter")->click();
    QVERIFY(child<QComboBox>(&form, "cbb_Diameter")->isEnabled());
    QVERIFY(!child<QLineEdit>(&form, "edt_PoDu")->isEnabled());
    QCOMPARE(result->text(), first);
    // The diameter found stays selected: known diameter computes for it (36 m3/h = 10 L/s).
    child<QLineEdit>(&form, "edt_Flow")->setText(u"36"_s);
    child<QPushButton>(&form, "btn_Calc")->click();
    QVERIFY2(result->text().startsWith(u"坡度："_s), qPrintable(result->text()));
    QCOMPARE(child<QLineEdit>(&form, "edt_PoDu")->text() + u"‰"_s,
             result->text().section(u'：', 1).section(u'；', 0, 0));
    // None chosen: the tool says so on the list, instead of the largest diameter's slope.
    child<QComboBox>(&form, "cbb_Diameter")->setCurrentIndex(-1);
    const QString before = result->text();
    child<QPushButton>(&form, "btn_Calc")->click();
    QCOMPARE(hints, QStringList{u"cbb_Diameter 请先选择雨水管径"_s});
    QCOMPARE(result->text(), before);
    // Letters in the flow.
    child<QLineEdit>(&form, "edt_Flow")->setText(QString());
    child<QPushButton>(&form, "btn_Calc")->click();
    QCOMPARE(hints.last(), u"edt_Flow 出错：[雨水流量]数值有误，请检查！"_s);
    QVERIFY(errors.isEmpty());
    // Choosing another material recalculates at once; steel's list comes with its prefix.
    child<QLineEdit>(&form, "edt_Flow")->setText(u"1"_s);
    child<QRadioButton>(&form, "rb_ByPoDu")->click();
    child<QComboBox>(&form, "cbb_Pipe")->setCurrentIndex(1);
    QVERIFY2(result->text().startsWith(u"管径：DN100；"_s), qPrintable(result->text()));
  }

  void pipeToolListsCustomMaterials() {
    writeCustomPipeSection(m_session->pipes().customFilePath(),
                           {u"自制管"_s, u"63|75"_s, u"58|70"_s, u"De"_s, u"0.009"_s, u"塑料管"_s});
    m_session->pipes().invalidate();
    TFormPipeCalc form(*m_session);
    form.showError = [](const QString &) {};
    form.fillFromMainWindow(m_session->pipes().pipeNames(), 2, u"5"_s, 1);
    QCOMPARE(child<QComboBox>(&form, "cbb_Pipe")->currentText(), u"自制管"_s);
    auto *diameters = child<QComboBox>(&form, "cbb_Diameter");
    QCOMPARE(diameters->count(), 2);
    QCOMPARE(diameters->itemText(1), u"De75"_s);
  }

  void ditchWindow() {
    TFormRectDitchCalc form;
    QStringList hints;
    connect(&form, &TFormRectDitchCalc::inputRejected, this,
            [&hints](QWidget *w, const QString &t) { hints << w->objectName() + u' ' + t; });
    auto *result = child<QLabel>(&form, "lbl_Result");
    QCOMPARE(result->text(), u"流量：93.75 L/s (337.50 m3/h) 流速：1.17 m/s"_s);
    auto *kinds = child<QComboBox>(&form, "cbb_GouStyleList");
    QCOMPARE(kinds->count(), 4);
    form.show();
    // The gradient is entered in ‰: 5‰ gives the result above, not a 5:1 slope.
    QCOMPARE(child<QLineEdit>(&form, "edt_ShuiLiPoJiang")->text(), u"5"_s);
    auto *side = child<QLineEdit>(&form, "edt_BianPoXiShu");
    QVERIFY(!side->isVisible());
    // Another kind takes the old kind's result off the screen until 计算.
    kinds->setCurrentIndex(1);
    QVERIFY(side->isVisible());
    QVERIFY2(!result->text().contains(u"93.75"_s), qPrintable(result->text()));
    child<QPushButton>(&form, "btn_Calc")->click();
    QVERIFY2(result->text().startsWith(u"流量："_s) && !result->text().contains(u"93.75"_s),
             qPrintable(result->text()));
    side->setText(u"0.0000000000001"_s);
    child<QPushButton>(&form, "btn_Calc")->click();
    QCOMPARE(hints, QStringList{u"edt_BianPoXiShu 出错：梯形边坡系数不能为0,数值有误，请检查！"_s});
    side->setText(u"2"_s);
    kinds->setCurrentIndex(0);
    child<QRadioButton>(&form, "rb_ByLiuLiang")->click();
    QVERIFY(!child<QLineEdit>(&form, "edt_ShuiShen")->isEnabled());
    child<QLineEdit>(&form, "edt_LiuLiang")->setText(u"10000"_s);
    child<QComboBox>(&form, "cbb_LiuLiang")->setCurrentIndex(1);
    child<QPushButton>(&form, "btn_Calc")->click();
    QCOMPARE(result->text(), u"有效水深大于1000m，取消计算"_s);
  }

  void pipeEditor() {
    TFormPipeInfo form(*m_session);
    QStringList messages;
    form.showSaved = [&messages](const QString &t) { messages << t; };
    form.showError = [&messages](const QString &t) { messages << u"error "_s + t; };
    QStringList asked;
    bool answer = false;
    form.confirmDelete = [&](const QString &t) {
      asked << t;
      return answer;
    };
    form.fillFromMainWindow(QStringList{Pvc, Steel} + DitchNames, 5);
    auto *pipes = child<QComboBox>(&form, "cbb_Pipe");
    QCOMPARE(pipes->count(), 2);
    QCOMPARE(pipes->currentText(), Pvc);
    auto *grid = child<QTableWidget>(&form, "StringGrid1");
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(child<QLineEdit>(&form, "edt_HW")->text(), u"0.011"_s);
    QCOMPARE(child<QLineEdit>(&form, "edt_Pre")->text(), u"dn"_s);

    // Moves: up on the first row and down on the last do nothing.
    const auto column = [grid](int c) {
      QStringList cells;
      for (int r = 0; r < grid->rowCount(); ++r)
        cells << grid->item(r, c)->text();
      return cells;
    };
    grid->setCurrentCell(0, 0);
    form.Button1Click(3);
    QCOMPARE(column(0), QStringList({u"110"_s, u"160"_s, u"200"_s}));
    form.Button1Click(4);
    QCOMPARE(column(0), QStringList({u"160"_s, u"110"_s, u"200"_s}));
    QCOMPARE(column(1), QStringList({u"152"_s, u"103.6"_s, u"190"_s}));
    grid->setCurrentCell(2, 0);
    form.Button1Click(4);
    form.Button1Click(3);
    QCOMPARE(column(0), QStringList({u"160"_s, u"200"_s, u"110"_s}));
    // Delete asks; Cancel keeps the row.
    form.Button1Click(2);
    QCOMPARE(asked, QStringList{u"确定删除[直径-200 计算内径-190]吗？"_s});
    QCOMPARE(grid->rowCount(), 3);
    answer = true;
    form.Button1Click(2);
    QCOMPARE(column(0), QStringList({u"160"_s, u"110"_s}));

    // A new material typed in: empty fields, no rows, the first type; rows added and saved.
    pipes->setEditText(u"新管 材"_s);
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(child<QLineEdit>(&form, "edt_Pre")->text(), QString());
    QCOMPARE(child<QComboBox>(&form, "cbb_PipeType")->currentIndex(), 0);
    for (const auto &[d, i] : {std::pair{u"110"_s, u"104"_s}, std::pair{u"160"_s, u"152"_s},
                               std::pair{u"200"_s, u"190"_s}}) {
      form.Button1Click(1);
      grid->item(grid->currentRow(), 0)->setText(d);
      grid->item(grid->currentRow(), 1)->setText(i);
    }
    child<QLineEdit>(&form, "edt_Pre")->setText(u"dn"_s);
    child<QLineEdit>(&form, "edt_HW")->setText(u"0.01"_s);
    form.Button1Click(5);
    form.Button1Click(5);
    QCOMPARE(messages, QStringList({u"保存成功"_s, u"保存成功"_s}));
    const CustomPipeFile file = readCustomPipeFile(m_session->pipes().customFilePath());
    QCOMPARE(file.sections.size(), 1);
    QCOMPARE(file.sections[0].name, u"新管 材"_s);
    QCOMPARE(file.sections[0].diameters, u"110|160|200"_s);
    // Saved data counts at the next calculation; the name joins the list at the next start.
    QCOMPARE(m_session->pipes().GetPipeRecord(u"新管 材"_s).roughness, 0.01);
  }
};

LINSUAN_TEST(TestToolWindows)
#include "test_tool_windows.moc"
