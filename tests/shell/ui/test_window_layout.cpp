// The main window's calculation types: which fields stand in which row and column, their
// captions and defaults, the material list, and the result area below the fields.
#include "hydraulics/ditch_hydraulics.h"
#include "shell/ui/balloon_hint.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace Qt::StringLiterals;
using WindowTest::EventCounter;
using WindowTest::Fixture;

namespace {
// Every control that a calculation type shows or hides.
const QStringList FieldNames = {u"btn_RepeatYear"_s,
                                u"EditRepeatYear"_s,
                                u"btn_StormTime"_s,
                                u"EditStormTime"_s,
                                u"btn_FlowArea"_s,
                                u"EditFlowArea"_s,
                                u"btn_RunoffCoefficient"_s,
                                u"EditRunoffCoefficient"_s,
                                u"btn_HengGuanPoDu"_s,
                                u"EditHengGuanPoDu"_s,
                                u"btn_CalcAreaNum"_s,
                                u"EditPipeNum"_s,
                                u"btn_Pipe"_s,
                                u"cbb_Pipe"_s,
                                u"chk_CalcByInner"_s,
                                u"btn_FlowK"_s,
                                u"EditFlowK"_s,
                                u"btn_XuanDiaoGuanPoDu"_s,
                                u"EditXuanDiaoGuanPoDu"_s,
                                u"btn_GouKuan"_s,
                                u"EditGouKuan"_s,
                                u"btn_GouCuCaoXiShu"_s,
                                u"EditGouCuCaoXiShu"_s,
                                u"btn_BianPoXiShu"_s,
                                u"EditBianPoXiShu"_s,
                                u"ComboBoxRepeatYear"_s};
} // namespace

class TestWindowLayout : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;

  QWidget *w(const QString &name) const {
    QWidget *widget = f->find(name);
    if (!widget)
      qFatal("no widget %s", qPrintable(name));
    return widget;
  }
  QString text(const QString &name) const {
    if (auto *edit = f->find<QLineEdit>(name))
      return edit->text();
    if (auto *button = f->find<QAbstractButton>(name))
      return button->text();
    return {};
  }

  void chooseType(int type) {
    auto *radio = f->find<QRadioButton>(u"RadioButton%1"_s.arg(type));
    QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
    Fixture::settle();
  }
  void chooseMaterial(const QString &material) {
    auto *pipe = f->find<QComboBox>(u"cbb_Pipe"_s);
    const int index = pipe->findText(material);
    QVERIFY2(index >= 0, qPrintable(material));
    pipe->setCurrentIndex(index);
    Q_EMIT pipe->activated(index);
    Fixture::settle();
  }

  // "name@row,column" of a visible field, read from its geometry: rows are h + 6 apart from
  // btn_RepeatYear; columns are the left edges of the four controls of row 0.
  QString cell(const QString &name) const {
    QWidget *widget = w(name);
    const QRect origin = w(u"btn_RepeatYear"_s)->geometry();
    const int pitch = origin.height() + 6;
    const int centreOffset = widget->geometry().center().y() - origin.center().y();
    const int row = (centreOffset + pitch / 2) / pitch;
    const int x = widget->x();
    QString column = u"?"_s;
    if (x == origin.x())
      column = u"LC"_s;
    else if (x == w(u"EditRepeatYear"_s)->x())
      column = u"LF"_s;
    else if (x == w(u"btn_StormTime"_s)->x())
      column = u"RC"_s;
    else if (x == w(u"EditStormTime"_s)->x() ||
             (name == u"chk_CalcByInner"_s && x >= w(u"EditStormTime"_s)->x()))
      column = u"RF"_s;
    return name + u'@' + QString::number(row) + u',' + column;
  }

  // The controls Tab reaches from `first`, `count` of them (a control inside a picker counts as
  // the picker).
  QStringList tabWalk(const QString &first, int count) {
    QWidget *start = w(first);
    start->setFocus(Qt::OtherFocusReason);
    QStringList walked;
    for (int i = 0; i < count; ++i) {
      QWidget *focused = QApplication::focusWidget();
      if (!focused)
        break;
      QWidget *named = focused;
      while (named && named->objectName().isEmpty())
        named = named->parentWidget();
      walked.append(named ? named->objectName() : u"(none)"_s);
      QTest::keyClick(focused, Qt::Key_Tab);
    }
    return walked;
  }

private Q_SLOTS:
  void init() {
    f = std::make_unique<Fixture>();
    QVERIFY(f->start());
  }
  void cleanup() {
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void startsWithTheFirstTypeAndCatalogue() {
    QCOMPARE(f->window->windowTitle(), TFormStormCalc::windowCaption());
    QVERIFY(TFormStormCalc::windowCaption().startsWith(u"霖算("_s));
    QVERIFY(TFormStormCalc::windowCaption().endsWith(u')'));
    QCOMPARE(f->window->centralWidget()->size(), QSize(466, 623));
    QVERIFY(f->find<QRadioButton>(u"RadioButton1"_s)->isChecked());
    QCOMPARE(f->find<QRadioButton>(u"RadioButton4"_s)->text(), u"室外详算"_s);
    QCOMPARE(f->find<QRadioButton>(u"RadioButton4"_s)->property("tag").toInt(), 4);
    QVERIFY(f->find(u"cbb_Province"_s)->isEnabled());
    QVERIFY(f->find(u"cbb_City"_s)->isEnabled());
    QVERIFY(!f->window->isInitializing());

    // Placeholders and the texts no type changes.
    QCOMPARE(f->find<QLineEdit>(u"EditRepeatYear"_s)->placeholderText(), u"重现期P"_s);
    QCOMPARE(f->find<QLineEdit>(u"EditStormTime"_s)->placeholderText(), u"输入暴雨历时t"_s);
    QCOMPARE(f->find<QLineEdit>(u"EditFlowK"_s)->placeholderText(), u"流量矫正系数k"_s);
    QCOMPARE(f->find<QLineEdit>(u"EditFlowArea"_s)->placeholderText(), u"汇水面积F"_s);
    QCOMPARE(f->find<QLineEdit>(u"EditRunoffCoefficient"_s)->placeholderText(), u"综合径流系数ψ"_s);
    QCOMPARE(f->find<QLineEdit>(u"EditPipeNum"_s)->placeholderText(), QString());
    QCOMPARE(text(u"EditFlowArea"_s), u"500"_s);
    QCOMPARE(text(u"EditBianPoXiShu"_s), u"2.0"_s);
    QCOMPARE(text(u"btn_FlowArea"_s), u"汇水面积F(m²)："_s);
    QCOMPARE(f->find<QLineEdit>(u"EditFlowArea"_s)->alignment(), Qt::AlignCenter);
    QVERIFY(!f->find(u"EditFlowArea"_s)->testAttribute(Qt::WA_InputMethodEnabled));
    // A first start (no settings file) calculates by inner diameter.
    QVERIFY(f->find<QCheckBox>(u"chk_CalcByInner"_s)->isChecked());
    QCOMPARE(f->find<QCheckBox>(u"chk_ShowMainFOnly"_s)->toolTip(),
             u"优先显示主公式，取消根据P-t自动选择"_s);
    QCOMPARE(f->find(u"cbb_Province"_s)->toolTip(), u"输入首字母搜索"_s);
    QVERIFY(f->find(u"ComboBoxRepeatYear"_s)->isHidden());
    QVERIFY(f->find(u"Panel_CalcDetail"_s)->isHidden());

    // The first province and city, and a calculation for them.
    QCOMPARE(f->window->currentProvince(), u"北京"_s);
    QCOMPARE(f->window->currentCity(), u"北京"_s);
    QVERIFY(f->find<QPlainTextEdit>(u"Memo_Result"_s)->toPlainText().startsWith(u"计算过程："_s));
    QVERIFY(f->find<QPlainTextEdit>(u"Memo_Result"_s)->isReadOnly());

    // Menus.
    const auto action = [this](const QString &name) {
      auto *a = f->window->findChild<QAction *>(name);
      return a ? a->text().remove(u'&') : u"(missing)"_s;
    };
    QCOMPARE(action(u"menu_ShowAreaDefine"_s), u"显示适用范围图示"_s);
    QVERIFY(f->window->findChild<QAction *>(u"menu_ShowAreaDefine"_s)->isChecked());
    QCOMPARE(action(u"menu_ScrollCalcBookToBotoom"_s), u"计算书自动滚动至末尾"_s);
    QVERIFY(!f->window->findChild<QAction *>(u"menu_ScrollCalcBookToBotoom"_s)->isChecked());
    QCOMPARE(action(u"menu_PipeInfo"_s), u"编辑管道参数"_s);
    QCOMPARE(action(u"Menu_Exit"_s), u"退出"_s);
    QCOMPARE(action(u"mniJPG2"_s), u"保存公式图片(JPG格式)"_s);
    QCOMPARE(action(u"menu_Del"_s), u"删除公式"_s);
    QCOMPARE(action(u"N13"_s), u"矩形(梯形)明沟计算"_s);
    QCOMPARE(action(u"Menu_Update"_s), u"检查更新..."_s);
    QCOMPARE(action(u"menu_VisitWeb"_s), u"访问官网(W)"_s);
    QCOMPARE(action(u"Menu_DelCurrentFormula"_s), u"删除公式"_s);
  }

  void fieldsPerTypeAndMaterial_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material"); // empty: the type's own choice
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QStringList>("captions");   // slope, count, duration, material
    QTest::addColumn<QString>("lastRowCaption"); // the result area starts below it

    const QStringList row0 = {u"btn_RepeatYear@0,LC"_s, u"EditRepeatYear@0,LF"_s,
                              u"btn_StormTime@0,RC"_s, u"EditStormTime@0,RF"_s};
    const QStringList rows1to3 = row0 + QStringList{u"btn_FlowArea@1,LC"_s,
                                                    u"EditFlowArea@1,LF"_s,
                                                    u"btn_RunoffCoefficient@1,RC"_s,
                                                    u"EditRunoffCoefficient@1,RF"_s,
                                                    u"btn_HengGuanPoDu@2,LC"_s,
                                                    u"EditHengGuanPoDu@2,LF"_s,
                                                    u"btn_CalcAreaNum@2,RC"_s,
                                                    u"EditPipeNum@2,RF"_s,
                                                    u"btn_Pipe@3,LC"_s,
                                                    u"cbb_Pipe@3,LF"_s};

    QTest::newRow("type 1") << 1 << QString()
                            << rows1to3 + QStringList{u"chk_CalcByInner@3,RF"_s,
                                                      u"btn_FlowK@4,LC"_s, u"EditFlowK@4,LF"_s}
                            << QStringList{u"排出管坡度(‰)："_s, u"管道数量n："_s,
                                           u"降雨历时t(分钟)："_s, u"管道材质："_s}
                            << u"btn_FlowK"_s;
    QTest::newRow("type 2 adds the suspended-pipe slope")
        << 2 << QString()
        << rows1to3 + QStringList{u"chk_CalcByInner@3,RF"_s, u"btn_FlowK@4,LC"_s,
                                  u"EditFlowK@4,LF"_s, u"btn_XuanDiaoGuanPoDu@4,RC"_s,
                                  u"EditXuanDiaoGuanPoDu@4,RF"_s}
        << QStringList{u"排出管坡度(‰)："_s, u"管道数量n："_s, u"降雨历时t(分钟)："_s,
                       u"管道材质："_s}
        << u"btn_FlowK"_s;
    QTest::newRow("type 3, pipe: no k")
        << 3 << QString() << rows1to3 + QStringList{u"chk_CalcByInner@3,RF"_s}
        << QStringList{u"坡度(‰)："_s, u"管道数量n："_s, u"降雨历时t(分钟)："_s, u"管道材质："_s}
        << u"btn_Pipe"_s;
    QTest::newRow("type 3, rectangular ditch: no side slope")
        << 3 << u"矩形明沟"_s
        << rows1to3 + QStringList{u"btn_GouKuan@4,LC"_s, u"EditGouKuan@4,LF"_s,
                                  u"btn_GouCuCaoXiShu@4,RC"_s, u"EditGouCuCaoXiShu@4,RF"_s}
        << QStringList{u"沟渠坡度(‰)："_s, u"沟渠数量n："_s, u"降雨历时t(分钟)："_s,
                       u"管道材质："_s}
        << u"btn_GouKuan"_s;
    QTest::newRow("type 3, trapezoidal ditch: side slope beside the material")
        << 3 << u"梯形明沟"_s
        << rows1to3 + QStringList{u"btn_BianPoXiShu@3,RC"_s,   u"EditBianPoXiShu@3,RF"_s,
                                  u"btn_GouKuan@4,LC"_s,       u"EditGouKuan@4,LF"_s,
                                  u"btn_GouCuCaoXiShu@4,RC"_s, u"EditGouCuCaoXiShu@4,RF"_s}
        << QStringList{u"沟渠坡度(‰)："_s, u"沟渠数量n："_s, u"降雨历时t(分钟)："_s,
                       u"管道材质："_s}
        << u"btn_GouKuan"_s;
    QTest::newRow("type 3, covered trapezoidal ditch")
        << 3 << u"梯形暗沟"_s
        << rows1to3 + QStringList{u"btn_BianPoXiShu@3,RC"_s,   u"EditBianPoXiShu@3,RF"_s,
                                  u"btn_GouKuan@4,LC"_s,       u"EditGouKuan@4,LF"_s,
                                  u"btn_GouCuCaoXiShu@4,RC"_s, u"EditGouCuCaoXiShu@4,RF"_s}
        << QStringList{u"沟渠坡度(‰)："_s, u"沟渠数量n："_s, u"降雨历时t(分钟)："_s,
                       u"管道材质："_s}
        << u"btn_GouKuan"_s;
    QTest::newRow("type 4, pipe") << 4 << QString()
                                  << row0 + QStringList{u"btn_Pipe@1,LC"_s, u"cbb_Pipe@1,LF"_s,
                                                        u"chk_CalcByInner@1,RF"_s,
                                                        u"btn_HengGuanPoDu@2,LC"_s,
                                                        u"EditHengGuanPoDu@2,LF"_s}
                                  << QStringList{u"默认坡度(‰)："_s, u"管道数量n："_s,
                                                 u"地面集水t1(分钟)："_s, u"默认管道材质："_s}
                                  << u"btn_HengGuanPoDu"_s;
    QTest::newRow("type 4, rectangular ditch")
        << 4 << u"矩形暗沟"_s
        << row0 + QStringList{u"btn_Pipe@1,LC"_s,          u"cbb_Pipe@1,LF"_s,
                              u"btn_GouKuan@2,LC"_s,       u"EditGouKuan@2,LF"_s,
                              u"btn_GouCuCaoXiShu@2,RC"_s, u"EditGouCuCaoXiShu@2,RF"_s,
                              u"btn_HengGuanPoDu@3,LC"_s,  u"EditHengGuanPoDu@3,LF"_s}
        << QStringList{u"沟渠坡度(‰)："_s, u"管道数量n："_s, u"地面集水t1(分钟)："_s,
                       u"默认管道材质："_s}
        << u"btn_HengGuanPoDu"_s;
    QTest::newRow("type 4, trapezoidal ditch")
        << 4 << u"梯形明沟"_s
        << row0 + QStringList{u"btn_Pipe@1,LC"_s,          u"cbb_Pipe@1,LF"_s,
                              u"btn_GouKuan@2,LC"_s,       u"EditGouKuan@2,LF"_s,
                              u"btn_GouCuCaoXiShu@2,RC"_s, u"EditGouCuCaoXiShu@2,RF"_s,
                              u"btn_HengGuanPoDu@3,LC"_s,  u"EditHengGuanPoDu@3,LF"_s,
                              u"btn_BianPoXiShu@3,RC"_s,   u"EditBianPoXiShu@3,RF"_s}
        << QStringList{u"沟渠坡度(‰)："_s, u"管道数量n："_s, u"地面集水t1(分钟)："_s,
                       u"默认管道材质："_s}
        << u"btn_HengGuanPoDu"_s;
  }

  void fieldsPerTypeAndMaterial() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(QStringList, cells);
    QFETCH(QStringList, captions);
    QFETCH(QString, lastRowCaption);

    // Start from another type, so the layout is built by the switch itself.
    chooseType(type == 3 ? 4 : 3);
    chooseType(type);
    if (!material.isEmpty())
      chooseMaterial(material);

    QStringList shown;
    for (const QString &name : FieldNames)
      if (w(name)->isVisible())
        shown.append(cell(name));
    shown.sort();
    cells.sort();
    QCOMPARE(shown, cells);

    QCOMPARE(text(u"btn_HengGuanPoDu"_s), captions[0]);
    QCOMPARE(text(u"btn_CalcAreaNum"_s), captions[1]);
    QCOMPARE(text(u"btn_StormTime"_s), captions[2]);
    QCOMPARE(text(u"btn_Pipe"_s), captions[3]);

    // Caption buttons share the first button's size; edits of a column its first edit's.
    for (const QString &name : FieldNames) {
      QWidget *field = w(name);
      if (!field->isVisible())
        continue;
      if (name.startsWith(u"btn_"_s))
        QCOMPARE(field->size(), w(u"btn_RepeatYear"_s)->size());
      if (name.startsWith(u"Edit"_s)) {
        const QString first =
            cell(name).endsWith(u"LF"_s) ? u"EditRepeatYear"_s : u"EditStormTime"_s;
        QCOMPARE(field->width(), w(first)->width());
        QCOMPARE(field->height(), w(first)->height());
      }
    }

    // The material reaches the right caption column, unless the side slope stands beside it.
    const bool trapezoid3 = type == 3 && isTrapezoidDitch(material);
    const QRect pipe = w(u"cbb_Pipe"_s)->geometry();
    if (trapezoid3)
      QCOMPARE(pipe.width(), w(u"EditRepeatYear"_s)->width());
    else
      QCOMPARE(pipe.right(), w(u"btn_StormTime"_s)->geometry().right());

    // The result fills the box from below the last row: the memo 18 px under it, the detailed
    // calculation's panel 8 px.
    const int lastBottom = w(lastRowCaption)->geometry().bottom() + 1;
    QWidget *memo = w(u"Memo_Result"_s);
    QWidget *panel = w(u"Panel_CalcDetail"_s);
    QWidget *result = type == 4 ? panel : memo;
    QCOMPARE(memo->isVisible(), type != 4);
    QCOMPARE(panel->isVisible(), type == 4);
    QCOMPARE(result->y() - lastBottom, type == 4 ? 8 : 18);
    QVERIFY(result->geometry().bottom() >= w(u"GroupBox2"_s)->height() - 8);
  }

  void defaultsPerType_data() {
    QTest::addColumn<int>("type");
    // P, t, ψ, slope, suspended slope, n, k, ditch width, ditch roughness
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<int>("material");
    QTest::addColumn<int>("materialCount");

    QTest::newRow("type 1") << 1 << QStringList{u"5"_s, u"5"_s,   u"1.00"_s, u"10.0"_s, u"x"_s,
                                                u"1"_s, u"1.0"_s, u"x"_s,    u"x"_s}
                            << 3 << 9;
    QTest::newRow("type 2") << 2 << QStringList{u"5"_s, u"5"_s,   u"1.00"_s, u"10.0"_s, u"10.0"_s,
                                                u"1"_s, u"1.0"_s, u"x"_s,    u"x"_s}
                            << 3 << 9;
    QTest::newRow("type 3") << 3 << QStringList{u"3"_s, u"20"_s, u"0.65"_s, u"5.0"_s,  u"x"_s,
                                                u"1"_s, u"x"_s,  u"0.40"_s, u"0.013"_s}
                            << 7 << 13;
    QTest::newRow("type 4 keeps the ditch roughness")
        << 4 << QStringList{u"3"_s, u"10"_s, u"0.65"_s, u"3.0"_s, u"x"_s,
                            u"x"_s, u"x"_s,  u"0.40"_s, u"x"_s}
        << 7 << 13;
  }

  void defaultsPerType() {
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    QFETCH(int, material);
    QFETCH(int, materialCount);

    // Every field holds a marker first: "x" in the table means the type leaves it alone.
    const QStringList edits = {
        u"EditRepeatYear"_s,   u"EditStormTime"_s,        u"EditRunoffCoefficient"_s,
        u"EditHengGuanPoDu"_s, u"EditXuanDiaoGuanPoDu"_s, u"EditPipeNum"_s,
        u"EditFlowK"_s,        u"EditGouKuan"_s,          u"EditGouCuCaoXiShu"_s};
    chooseType(type == 1 ? 2 : 1);
    for (const QString &name : edits)
      f->find<QLineEdit>(name)->setText(u"77"_s);
    chooseType(type);
    for (int i = 0; i < edits.size(); ++i)
      QCOMPARE(text(edits[i]), texts[i] == u"x"_s ? u"77"_s : texts[i]);
    QCOMPARE(text(u"EditFlowArea"_s), u"500"_s);

    auto *pipe = f->find<QComboBox>(u"cbb_Pipe"_s);
    QCOMPARE(pipe->count(), materialCount);
    QCOMPARE(pipe->currentIndex(), material);
  }

  void ditchKindsAppendedOnceAndRemoved() {
    auto *pipe = f->find<QComboBox>(u"cbb_Pipe"_s);
    const auto items = [pipe] {
      QStringList list;
      for (int i = 0; i < pipe->count(); ++i)
        list.append(pipe->itemText(i));
      return list;
    };
    const QStringList pipes = items();
    QCOMPARE(pipes.size(), 9);

    chooseType(3);
    chooseType(4);
    chooseType(3);
    QCOMPARE(items(), pipes + ditchKinds());
    QCOMPARE(pipe->currentText(), u"管材8"_s);

    chooseMaterial(u"梯形明沟"_s);
    QCOMPARE(f->window->calcState().AllData.A_管道材质, u"梯形明沟"_s);
    chooseType(1);
    QCOMPARE(items(), pipes);
    QCOMPARE(pipe->currentIndex(), 3);
    QCOMPARE(f->window->calcState().AllData.A_管道材质, u"管材4"_s);
    chooseType(2);
    QCOMPARE(items(), pipes);
  }

  // A rectangular ditch has no side slope: its hidden edit may hold anything, the result stands
  // and no balloon points at a field that is not shown.
  void rectangularDitchIgnoresTheHiddenSideSlope() {
    chooseType(3);
    chooseMaterial(u"梯形明沟"_s);
    auto *sideSlope = f->find<QLineEdit>(u"EditBianPoXiShu"_s);
    auto *memo = f->find<QPlainTextEdit>(u"Memo_Result"_s);
    auto *balloon = f->window->findChild<BalloonHint *>(u"BalloonHint1"_s);
    QVERIFY(balloon);
    QVERIFY(sideSlope->isVisible());
    sideSlope->setFocus();
    sideSlope->selectAll();
    QTest::keyClick(sideSlope, Qt::Key_Backspace);
    QCOMPARE(sideSlope->text(), QString());
    QTest::keyClick(sideSlope, Qt::Key_Return);
    QVERIFY(balloon->isVisible());
    QCOMPARE(balloon->target(), sideSlope);
    QVERIFY(memo->toPlainText().isEmpty());

    chooseMaterial(u"矩形明沟"_s);
    QVERIFY(!sideSlope->isVisible());
    QVERIFY(!balloon->isVisible());
    const QString text = memo->toPlainText();
    QVERIFY2(text.contains(u"管道材质 = 矩形明沟"_s) && text.contains(u"[明沟计算]"_s) &&
                 text.contains(u"明沟水深 = "_s),
             qPrintable(text));
    QCOMPARE(f->window->calcState().AllData.A_明沟边坡系数, 0.0);
  }

  // Tab walks the fields as they stand on the screen, row by row and left to right, from the
  // return period to the result, for every type and material.
  void tabOrderFollowsTheRows_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("material"); // empty: the type's own choice
    QTest::addColumn<QStringList>("order");

    const QStringList rows0to2 = {u"EditRepeatYear"_s,   u"EditStormTime"_s,
                                  u"EditFlowArea"_s,     u"EditRunoffCoefficient"_s,
                                  u"EditHengGuanPoDu"_s, u"EditPipeNum"_s};
    QTest::newRow("type 1") << 1 << QString()
                            << rows0to2 + QStringList{u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
                                                      u"EditFlowK"_s, u"Memo_Result"_s};
    QTest::newRow("type 2") << 2 << QString()
                            << rows0to2 + QStringList{u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
                                                      u"EditFlowK"_s, u"EditXuanDiaoGuanPoDu"_s,
                                                      u"Memo_Result"_s};
    QTest::newRow("type 3, pipe") << 3 << QString()
                                  << rows0to2 + QStringList{u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
                                                            u"Memo_Result"_s};
    QTest::newRow("type 3, rectangular ditch")
        << 3 << u"矩形明沟"_s
        << rows0to2 + QStringList{u"cbb_Pipe"_s, u"EditGouKuan"_s, u"EditGouCuCaoXiShu"_s,
                                  u"Memo_Result"_s};
    QTest::newRow("type 3, trapezoidal ditch")
        << 3 << u"梯形明沟"_s
        << rows0to2 + QStringList{u"cbb_Pipe"_s, u"EditBianPoXiShu"_s, u"EditGouKuan"_s,
                                  u"EditGouCuCaoXiShu"_s, u"Memo_Result"_s};
    QTest::newRow("type 4, pipe") << 4 << QString()
                                  << QStringList{u"EditRepeatYear"_s, u"EditStormTime"_s,
                                                 u"cbb_Pipe"_s, u"chk_CalcByInner"_s,
                                                 u"EditHengGuanPoDu"_s};
    QTest::newRow("type 4, rectangular ditch")
        << 4 << u"矩形暗沟"_s
        << QStringList{u"EditRepeatYear"_s, u"EditStormTime"_s,     u"cbb_Pipe"_s,
                       u"EditGouKuan"_s,    u"EditGouCuCaoXiShu"_s, u"EditHengGuanPoDu"_s};
    QTest::newRow("type 4, trapezoidal ditch")
        << 4 << u"梯形明沟"_s
        << QStringList{u"EditRepeatYear"_s, u"EditStormTime"_s,     u"cbb_Pipe"_s,
                       u"EditGouKuan"_s,    u"EditGouCuCaoXiShu"_s, u"EditHengGuanPoDu"_s,
                       u"EditBianPoXiShu"_s};
  }

  void tabOrderFollowsTheRows() {
    QFETCH(int, type);
    QFETCH(QString, material);
    QFETCH(QStringList, order);
    chooseType(type == 3 ? 4 : 3);
    chooseMaterial(u"梯形明沟"_s); // a layout with every row, left behind by the switch
    chooseType(type);
    if (!material.isEmpty())
      chooseMaterial(material);
    QCOMPARE(tabWalk(u"EditRepeatYear"_s, order.size()), order);
  }

  // The whole window: the formula box first, then the checked type, then the first field.
  void tabOrderFromTheFormulaBox() {
    // 添加 and 修改 stand on the pickers' row; 修改 takes the focus only when the list allows it.
    QStringList expected{u"cbb_Province"_s, u"cbb_City"_s, u"buttonAdd"_s};
    if (f->find<QPushButton>(u"ButtonModify"_s)->isEnabled())
      expected << u"ButtonModify"_s;
    expected << u"ComboBoxFormulaInCity"_s << u"chk_ShowMainFOnly"_s << u"RadioButton1"_s
             << u"EditRepeatYear"_s;
    QCOMPARE(tabWalk(u"cbb_Province"_s, int(expected.size())), expected);
  }

  void relayoutKeepsTheFocus() {
    // The control the user works with is not hidden and shown again by the re-layout.
    auto *inner = f->find<QCheckBox>(u"chk_CalcByInner"_s);
    const bool before = inner->isChecked();
    QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(6, inner->height() / 2));
    QCOMPARE(inner->isChecked(), !before);
    QCOMPARE(QApplication::focusWidget(), inner);
    QCOMPARE(f->window->calcState().AllData.A_按内径计算, !before);

    chooseType(3);
    auto *pipe = f->find<QComboBox>(u"cbb_Pipe"_s);
    pipe->setFocus();
    QCOMPARE(QApplication::focusWidget(), pipe);
    chooseMaterial(u"梯形明沟"_s);
    QCOMPARE(QApplication::focusWidget(), pipe);
  }

  void rightColumnKeepsItsDistanceOnResize() {
    chooseType(3);
    chooseMaterial(u"矩形明沟"_s);
    QWidget *box = w(u"GroupBox2"_s);
    const int rightGap = box->width() - w(u"EditStormTime"_s)->geometry().right();
    const int leftWidth = w(u"EditRepeatYear"_s)->width();
    const int pipeWidth = w(u"cbb_Pipe"_s)->width();
    const int captionX = w(u"btn_StormTime"_s)->x();

    f->window->resize(f->window->width() + 100, f->window->height() + 60);
    QTRY_COMPARE(box->width() - w(u"EditStormTime"_s)->geometry().right(), rightGap);
    QCOMPARE(w(u"EditStormTime"_s)->width(), 100);
    QCOMPARE(w(u"btn_StormTime"_s)->x(), captionX + 100);
    QCOMPARE(w(u"EditRepeatYear"_s)->width(), leftWidth + 100);
    QCOMPARE(w(u"cbb_Pipe"_s)->width(), pipeWidth + 100);
    // The memo stays under the ditch-width row and takes the new height.
    QCOMPARE(w(u"Memo_Result"_s)->y() - (w(u"btn_GouKuan"_s)->geometry().bottom() + 1), 18);
    QVERIFY(w(u"Memo_Result"_s)->geometry().bottom() >= box->height() - 8);
  }

  void movingDragsTheAreaWindowAlong() {
    QWidget area;
    area.resize(200, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    f->window->setAreaDefineWindow(&area);
    f->window->move(f->window->pos() + QPoint(37, 23));
    QTRY_COMPARE(area.pos(),
                 QPoint(f->window->frameGeometry().right() + 1, f->window->frameGeometry().top()));
    // A hidden area window stays where it is.
    area.hide();
    const QPoint hiddenAt = area.pos();
    EventCounter moves(f->window.get(), QEvent::Move);
    f->window->move(f->window->pos() + QPoint(5, 5));
    QTRY_VERIFY(moves.count() > 0);
    QCOMPARE(area.pos(), hiddenAt);
    f->window->setAreaDefineWindow(nullptr);
  }
};

LINSUAN_TEST(TestWindowLayout)
#include "test_window_layout.moc"
