// The segment grid on the panel: one empty row at first, the branch headers, deleting, moving,
// clearing, and 初算 through the panel's button into the grid's texts.
#include "../chain_fixture.h"
#include "chain/ui/add_detail_data.h"
#include "chain/ui/chain_calc_panel.h"
#include "sheets/calc_sheet.h"
#include "test_registry.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace DetailTest;

namespace {

QString cell(const DetailCalcPanel &panel, int row, int column) {
  const QTableWidgetItem *item = panel.grid()->item(row - 1, column);
  return item ? item->text() : QString();
}

QStringList column0(const DetailCalcPanel &panel) {
  QStringList out;
  for (int r = 1; r <= panel.grid()->rowCount(); ++r)
    out << cell(panel, r, 0);
  return out;
}

TDetailCalcData lengthSegment(double length) {
  TDetailCalcData d = pipeSegment();
  d.D_管段长度_m = length;
  return d;
}

// A panel with four segments of lengths 1 … 4 on its grid; confirmations answered by `answer`.
struct PanelWithFour {
  DetailCalcPanel panel;
  QStringList asked;
  bool answer = true;
  PanelWithFour() {
    panel.confirm = [this](const QString &text, const QString &title) {
      asked << title + QLatin1Char('|') + text;
      return answer;
    };
    for (double l : {1.0, 2.0, 3.0, 4.0})
      panel.detailState().DetailCalcList.push_back(lengthSegment(l));
    panel.RefreshDetailGridRows(1, 4);
  }
};

} // namespace

class TestDetailPanel : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void newTableAndBranchHeaders() {
    DetailCalcPanel panel;
    QTableWidget *grid = panel.grid();
    QCOMPARE(grid->rowCount(), 1);
    // The 24 columns of the segment and the check column after them.
    QCOMPARE(grid->columnCount(), 25);
    QCOMPARE(grid->horizontalHeaderItem(24)->text(), QStringLiteral("规范校核"));
    QCOMPARE(cell(panel, 1, 0).trimmed(), QString());
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("汇水面积ha"));
    QVERIFY(grid->isColumnHidden(6));

    TDetailCalcData d = pipeSegment();
    d.D_支管汇水面积_ha = 0.5;
    panel.detailState().DetailCalcList.push_back(d);
    panel.RefreshDetailGridRows(1, 1);
    QCOMPARE(grid->horizontalHeaderItem(2)->text(), QStringLiteral("本段面积ha"));
    QCOMPARE(grid->horizontalHeaderItem(3)->text(), QStringLiteral("本段径流系数"));
    for (int c : {6, 7, 9})
      QVERIFY(!grid->isColumnHidden(c));
    QVERIFY(grid->isColumnHidden(8));
    QCOMPARE(grid->columnWidth(17), 120);
    QCOMPARE(cell(panel, 1, 6), QStringLiteral("0.5000"));
  }

  void deleteMovesAndClear() {
    PanelWithFour f;
    f.panel.selectRow(2);
    f.answer = false;
    f.panel.DeleteSegment();
    QCOMPARE(f.panel.detailState().DetailCalcList.size(), std::size_t(4));
    f.answer = true;
    f.panel.DeleteSegment();
    QCOMPARE(f.asked.last(), QStringLiteral("删除|确定要删除管段“2-3”吗？"));
    QCOMPARE(column0(f.panel), (QStringList{"1-2", "2-3", "3-4"}));
    QCOMPARE(cell(f.panel, 2, 1), QStringLiteral("3.00"));
    QCOMPARE(cell(f.panel, 3, 1), QStringLiteral("4.00"));

    f.panel.selectRow(1);
    f.panel.MoveSegmentUp(); // nothing on the first row
    f.panel.selectRow(3);
    f.panel.MoveSegmentDown(); // nothing on the last row
    QCOMPARE(cell(f.panel, 1, 1), QStringLiteral("1.00"));
    f.panel.MoveSegmentUp();
    QCOMPARE(f.panel.selectedRow(), 2);
    QCOMPARE(cell(f.panel, 2, 1), QStringLiteral("4.00"));
    QCOMPARE(cell(f.panel, 3, 1), QStringLiteral("3.00"));

    f.panel.ClearAllData();
    QCOMPARE(f.asked.last(), QStringLiteral("确认|确定要清空所有的数据吗？"));
    QCOMPARE(f.panel.grid()->rowCount(), 1);
    QCOMPARE(cell(f.panel, 1, 1), QString());
    QVERIFY(f.panel.detailState().DetailCalcList.empty());
    QCOMPARE(f.panel.findChild<QWidget *>(QStringLiteral("edt_TotalAreaNum"))
                 ->property("text")
                 .toString(),
             QStringLiteral("0.0000"));
  }

  void deletingTheOnlySegmentKeepsOneRow() {
    DetailCalcPanel panel;
    panel.confirm = [](const QString &, const QString &) { return true; };
    panel.detailState().DetailCalcList.push_back(pipeSegment());
    panel.RefreshDetailGridRows(1, 1);
    panel.selectRow(1);
    panel.DeleteSegment();
    QCOMPARE(panel.grid()->rowCount(), 1);
    QCOMPARE(cell(panel, 1, 1), QString());
  }

  // The maximised area on a screen narrower than the grid: cut to the screen, its frame on it.
  void maximisedAreaStaysOnTheScreen_data() {
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QSize>("client");
    QTest::newRow("wide grid, 1280 screen")
        << 1957 << QRect(0, 0, 1280, 800) << QSize(1280 - 16, 518);
    QTest::newRow("narrow grid") << 900 << QRect(0, 0, 1280, 800) << QSize(910, 518);
    QTest::newRow("second screen, low")
        << 1957 << QRect(1920, 0, 1024, 500) << QSize(1024 - 16, 500 - 40);
  }
  void maximisedAreaStaysOnTheScreen() {
    QFETCH(int, gridWidth);
    QFETCH(QRect, available);
    QFETCH(QSize, client);
    const QRect place = maximisedAreaGeometry(gridWidth, available);
    QCOMPARE(place.size(), client);
    // The frame (the client and the title bar around it) lies on the screen.
    const QRect frame(place.topLeft(), client + QSize(16, 40));
    QVERIFY2(available.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                       .arg(frame.x())
                                                       .arg(frame.y())
                                                       .arg(frame.width())
                                                       .arg(frame.height())));
  }

  // F11 moves the panel into the host window "室外详算", no wider than the screen, and F11 again
  // closes it and gives the panel back.
  void maximiseTakesThePanelAndGivesItBack() {
    QWidget frame;
    auto *layout = new QVBoxLayout(&frame);
    auto *panel = new DetailCalcPanel(&frame);
    layout->addWidget(panel, 1);
    frame.show();
    QString seenTitle;
    QWidget *seenParent = nullptr;
    QRect seenGeometry;
    QTimer::singleShot(0, panel, [&] {
      if (QWidget *w = panel->hostWindow(); w && w->isVisible()) {
        seenTitle = w->windowTitle();
        seenParent = panel->parentWidget();
        seenGeometry = w->geometry();
        w->activateWindow();
        if (QTest::qWaitForWindowActive(w))
          QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w,
                          Qt::Key_F11);
      }
    });
    // Should F11 not close it, the test closes it and fails instead of waiting for ever.
    bool closedByTest = false;
    QTimer::singleShot(5000, panel, [&] {
      if (QWidget *w = panel->hostWindow()) {
        closedByTest = true;
        w->close();
      }
    });
    // A grid far wider than any screen.
    panel->grid()->setColumnWidth(1, 5000);
    QAction *maximise = panel->findChild<QAction *>(QStringLiteral("mni_MaxXiangSuanArea"));
    maximise->trigger();
    QCOMPARE(seenTitle, QStringLiteral("室外详算"));
    QVERIFY(seenParent && seenParent != &frame);
    const QRect screen = frame.screen()->availableGeometry();
    QVERIFY2(
        seenGeometry.width() < screen.width() && screen.contains(seenGeometry.topLeft()),
        qPrintable(QStringLiteral("%1 wide on %2").arg(seenGeometry.width()).arg(screen.width())));
    QVERIFY(!closedByTest);
    QVERIFY(!panel->hostWindow());
    QCOMPARE(panel->parentWidget(), &frame);
    QCOMPARE(layout->indexOf(panel), 0);
    QVERIFY(!maximise->isChecked());
  }

  // 初算 from its button fills the grid; saving and loading stay disabled.
  void calculationButtonFillsTheGrid() {
    Fixture f;
    DetailCalcPanel panel;
    QStringList errors;
    panel.showError = [&errors](const QString &text) { errors << text; };
    panel.setHost({[&f] { return &f.session; }, [&f] { return f.inputs; }, {}});
    panel.detailState().DetailCalcList = {pipeSegment(), pipeSegment()};
    panel.RefreshDetailGridRows(1, 2);
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan4"));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(cell(panel, 1, 12), QStringLiteral("320.465"));
    QCOMPARE(cell(panel, 1, 18), QStringLiteral("DN500"));
    QCOMPARE(cell(panel, 2, 10), QStringLiteral("1.0000"));
    QCOMPARE(cell(panel, 2, 16), QStringLiteral("407.07"));
    for (const char *name : {"btn_XiangSuan2", "btn_XiangSuan3", "btn_XiangSuan5"})
      QVERIFY(panel.findChild<QPushButton *>(QString::fromLatin1(name))->isEnabled());

    // A stop is shown, and the grid keeps the segment computed before it.
    panel.detailState().DetailCalcList[1].D_管道材质 = QStringLiteral("梯形明沟");
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan6")),
                      Qt::LeftButton);
    QCOMPARE(errors, QStringList{QStringLiteral("在管段\"2-3\"发现错误有效水深，请检查或先初算")});
    QCOMPARE(cell(panel, 1, 18), QStringLiteral("DN500"));
  }

  // The check column after the 24: empty until a segment is calculated, then "符合" or how many
  // rules it breaks, with the rules in its tip. A segment whose pipe does not carry its flow
  // (DN300 fixed by hand below a DN500, then 复算) is marked at a glance: its whole row tinted,
  // its check cell in bold red.
  void checkColumnAfterTheCalculation() {
    Fixture f;
    DetailCalcPanel panel;
    QStringList errors;
    panel.showError = [&errors](const QString &text) { errors << text; };
    panel.setHost({[&f] { return &f.session; }, [&f] { return f.inputs; }, {}});
    panel.detailState().DetailCalcList = {pipeSegment(), pipeSegment(3)};
    panel.RefreshDetailGridRows(1, 2);
    QCOMPARE(cell(panel, 1, 24), QString());
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan4")),
                      Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(cell(panel, 1, 24), QStringLiteral("符合"));
    QCOMPARE(cell(panel, 2, 24), QStringLiteral("符合"));
    const auto tinted = [&panel](int row) {
      for (int c = 0; c <= 24; ++c)
        if (panel.grid()->item(row - 1, c)->background().style() == Qt::NoBrush)
          return false;
      return true;
    };
    QVERIFY(!tinted(1) && !tinted(2));

    panel.detailState().DetailCalcList[1].D_管径mm = 300;
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan6")),
                      Qt::LeftButton);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(cell(panel, 2, 18), QStringLiteral("DN300"));
    QCOMPARE(cell(panel, 2, 24), QStringLiteral("能力不足等2项"));
    const QTableWidgetItem *check = panel.grid()->item(1, 24);
    QVERIFY(check->toolTip().startsWith(
        QStringLiteral("× 排水能力Q'=68.38L/s 小于设计流量Q=804.62L/s，管径或坡度不足\n")));
    QVERIFY(check->font().bold());
    QVERIFY(tinted(2));
    QVERIFY(!tinted(1));
    QCOMPARE(cell(panel, 1, 24), QStringLiteral("符合"));
    QVERIFY(!panel.grid()->isColumnHidden(24));

    // Fixed again by hand and recalculated, the mark goes.
    panel.detailState().DetailCalcList[1].D_管径mm = 800;
    QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan6")),
                      Qt::LeftButton);
    QCOMPARE(cell(panel, 2, 24), QStringLiteral("符合"));
    QVERIFY(!tinted(2));
    QVERIFY(!panel.grid()->item(1, 24)->font().bold());
  }

  // Any change to a computed chain puts its results out of date: the computed cells (and the
  // check column) grey, the entered ones not, the totals "需重新计算", the workbook and the
  // printed sheet refused;
  // the next calculation makes them current again with the new totals.
  void changedChainIsMarkedOutOfDate_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("length"); // the total after computing again
    QTest::newRow("delete") << "delete"
                            << "200.00";
    QTest::newRow("move up") << "up"
                             << "240.00";
    QTest::newRow("move down") << "down"
                               << "240.00";
    QTest::newRow("add") << "add"
                         << "340.00";
    QTest::newRow("modify") << "modify"
                            << "300.00";
  }
  void changedChainIsMarkedOutOfDate() {
    QFETCH(QString, change);
    QFETCH(QString, length);
    Fixture f;
    f.inputs.pipeMaterial = Pipe;
    DetailCalcPanel panel;
    QStringList errors;
    QStringList infos;
    panel.showError = [&errors](const QString &text) { errors << text; };
    panel.confirm = [](const QString &, const QString &) { return true; };
    panel.workbookCommand().showInfo = [&infos](const QString &text) { infos << text; };
    panel.workbookCommand().askFileName = [](const QString &) { return QString(); };
    panel.setHost({[&f] { return &f.session; }, [&f] { return f.inputs; }, {}});
    panel.detailState().DetailCalcList = {pipeSegment(), lengthSegment(40), pipeSegment()};
    panel.RefreshDetailGridRows(1, 3);
    const auto clickButton = [&panel](int tag) {
      QTest::mouseClick(panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan%1").arg(tag)),
                        Qt::LeftButton);
    };
    const auto totalLength = [&panel] {
      return panel.findChild<QWidget *>(QStringLiteral("edt_TotalPipeLength"))
          ->property("text")
          .toString();
    };
    const auto greyed = [&panel](int row, int column) {
      return panel.grid()->item(row - 1, column)->foreground().color() == QColor(Qt::gray);
    };
    // Before any calculation the chain is not computed either.
    QCOMPARE(totalLength(), QStringLiteral("需重新计算"));
    clickButton(4);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(totalLength(), QStringLiteral("240.00"));
    clickButton(6); // 复算 keeps the diameters 初算 chose
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(totalLength(), QStringLiteral("240.00"));
    QVERIFY(!greyed(2, DetailColumn::DesignFlow));
    infos.clear();
    clickButton(5);
    QVERIFY(infos.isEmpty()); // asked for a file (cancelled), not refused

    if (change == QLatin1String("delete")) {
      panel.selectRow(2);
      panel.DeleteSegment();
    } else if (change == QLatin1String("up")) {
      panel.selectRow(2);
      panel.MoveSegmentUp();
    } else if (change == QLatin1String("down")) {
      panel.selectRow(2);
      panel.MoveSegmentDown();
    } else {
      if (change == QLatin1String("add")) {
        panel.ShowAddSegmentDialog();
      } else {
        panel.selectRow(2);
        panel.ShowModifySegmentDialog();
      }
      TFormAddDetailData *dialog = panel.entryDialog();
      QVERIFY(dialog);
      dialog->edt_PipeLength->setText(QStringLiteral("100"));
      dialog->edt_WaterArea->setText(QStringLiteral("1"));
      dialog->edt_JingLiuXiShu->setText(QStringLiteral("0.65"));
      QVERIFY(dialog->btn_AddClick());
      dialog->close();
    }
    QCOMPARE(totalLength(), QStringLiteral("需重新计算"));
    QCOMPARE(
        panel.findChild<QWidget *>(QStringLiteral("edt_TotalAreaNum"))->property("text").toString(),
        QStringLiteral("需重新计算"));
    for (int row = 1; row <= int(panel.detailState().DetailCalcList.size()); ++row) {
      for (const DetailColumnSpec &spec : detailColumnSchema())
        if (panel.grid()->item(row - 1, spec.id))
          QVERIFY2(greyed(row, spec.id) == spec.computed,
                   qPrintable(QStringLiteral("row %1 %2").arg(row).arg(spec.header)));
      QVERIFY(greyed(row, DetailGridCheckColumn));
    }
    clickButton(5);
    QCOMPARE(infos, QStringList{QStringLiteral("请先计算（初算或复算）")});
    // The printed sheet refuses it as the workbook does.
    QString sheetRefusal;
    try {
      chainCalcSheet({}, panel.detailState(), false, QString());
    } catch (const std::exception &e) {
      sheetRefusal = errorMessage(e);
    }
    QCOMPARE(sheetRefusal, QStringLiteral("请先计算（初算或复算）"));

    clickButton(4);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    QCOMPARE(totalLength(), length);
    QVERIFY(!greyed(2, DetailColumn::DesignFlow));
  }
};

LINSUAN_TEST(TestDetailPanel)
#include "test_chain_panel.moc"
