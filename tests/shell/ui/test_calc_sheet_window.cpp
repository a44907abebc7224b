// 文件 → 输出计算书(PDF)… and 打印计算书…: the memo as it stands goes on the sheet under the title
// block the user confirmed, which the next sheet offers again; a chain without segments is said,
// not printed; cancelling writes nothing.
#include "chain/ui/chain_calc_panel.h"
#include "sheets/render/calc_sheet_pdf.h"
#include "sheets/ui/calc_sheet_commands.h"
#include "test_registry.h"
#include "window_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace WindowTest;

namespace {
QString pdfText(const QString &pdf) {
  QProcess p;
  p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
          {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}
// A line that wraps on the page comes back in two pieces: compare without blanks.
QString withoutBlanks(QString text) {
  return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}
} // namespace

class TestCalcSheetWindow : public QObject {
  Q_OBJECT

  std::unique_ptr<Fixture> f;

  QAction *action(const char *name) const {
    return f->window->findChild<QAction *>(QString::fromLatin1(name));
  }
  CalcSheetCommands *commands() const { return f->window->calcSheetCommands(); }
  QString memo() const {
    return f->find<QPlainTextEdit>(QStringLiteral("Memo_Result"))->toPlainText();
  }

  static TitleBlock sample() {
    return {QStringLiteral("滨江新区道路工程"), QStringLiteral("雨水管网"), QStringLiteral("张工"),
            QStringLiteral("李工"), QStringLiteral("2026/11/30")};
  }

private Q_SLOTS:
  void init() {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
      QSKIP("pdftotext (poppler-utils) is not installed: scripts/setup.sh installs it");
    f = std::make_unique<Fixture>();
    QVERIFY(f->start());
    QVERIFY(!memo().isEmpty());
  }
  void cleanup() {
    if (!f)
      return;
    const QStringList unexpected = f->watchdog.unexpected;
    f.reset();
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(u'\n')));
  }

  void bothCommandsAreLive() {
    for (const char *name : {"mni_CalcSheetPdf", "mni_PrintCalcSheet"}) {
      QVERIFY2(action(name), name);
      QVERIFY2(action(name)->isEnabled(), name);
    }
    QCOMPARE(action("mni_CalcSheetPdf")->text(), QStringLiteral("输出计算书(PDF)…"));
    QCOMPARE(action("mni_PrintCalcSheet")->text(), QStringLiteral("打印计算书…"));
  }

  // The first sheet offers empty names and today; the next offers what was confirmed. The file
  // gets ".pdf" when the name has none, and holds the memo and the title block.
  void pdfWithRememberedTitleBlock() {
    QList<TitleBlock> offered;
    QString suggested;
    commands()->askTitleBlock = [&offered](const TitleBlock &block) {
      offered << block;
      return std::optional<TitleBlock>(sample());
    };
    const QString base = f->folder() + QStringLiteral("/计算书");
    commands()->askPdfPath = [&suggested, &base](const QString &s) {
      suggested = s;
      return base;
    };
    action("mni_CalcSheetPdf")->trigger();
    QCOMPARE(offered.size(), 1);
    QVERIFY(offered[0].project.isEmpty());
    QCOMPARE(offered[0].date, todayText());
    QVERIFY(suggested.endsWith(QStringLiteral("/滨江新区道路工程.pdf")));

    const QString text = pdfText(base + QStringLiteral(".pdf"));
    for (const QString &field :
         {sample().project, sample().subItem, sample().designer, sample().checker, sample().date,
          QStringLiteral("第 1 页 共 1 页")})
      QVERIFY2(text.contains(field), qPrintable(field + u'\n' + text));
    for (const QString &line : memo().split(u'\n', Qt::SkipEmptyParts))
      QVERIFY2(withoutBlanks(text).contains(withoutBlanks(line)), qPrintable(line));

    action("mni_CalcSheetPdf")->trigger();
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered[1].project, sample().project);
    QCOMPARE(offered[1].subItem, sample().subItem);
    QCOMPARE(offered[1].designer, sample().designer);
    QCOMPARE(offered[1].checker, sample().checker);
    // Set by hand to another day: kept.
    QCOMPARE(offered[1].date, sample().date);
  }

  // The title block dialog itself: today's date offered, the typed fields on the sheet.
  void titleBlockDialog() {
    QString offeredDate;
    f->watchdog.expectDialog(QStringLiteral("TitleBlockDialog"), [&offeredDate](QDialog *d) {
      offeredDate = d->findChild<QLineEdit *>(QStringLiteral("edt_Date"))->text();
      d->findChild<QLineEdit *>(QStringLiteral("edt_Project"))
          ->setText(QStringLiteral(" 西区排水 "));
      d->findChild<QLineEdit *>(QStringLiteral("edt_Checker"))->setText(QStringLiteral("赵工"));
      d->accept();
    });
    const QString path = f->folder() + QStringLiteral("/dialog.pdf");
    commands()->askPdfPath = [&path](const QString &) { return path; };
    action("mni_CalcSheetPdf")->trigger();
    QCOMPARE(offeredDate, todayText());
    const QString text = pdfText(path);
    QVERIFY2(text.contains(QStringLiteral("工程名称 西区排水")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("赵工")), qPrintable(text));
  }

  // Printing paints the same sheet on the printer the dialog set up (here a PDF printer).
  void printPaintsTheSheet() {
    commands()->askTitleBlock = [](const TitleBlock &) {
      return std::optional<TitleBlock>(sample());
    };
    const QString out = f->folder() + QStringLiteral("/printed.pdf");
    QPageLayout::Orientation orientation = QPageLayout::Landscape;
    commands()->askPrinter = [&out, &orientation](QPrinter &printer) {
      orientation = printer.pageLayout().orientation();
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(out);
      return true;
    };
    action("mni_PrintCalcSheet")->trigger();
    QCOMPARE(orientation, QPageLayout::Portrait);
    const QString text = pdfText(out);
    QVERIFY2(text.contains(sample().project), qPrintable(text));
    for (const QString &line : memo().split(u'\n', Qt::SkipEmptyParts))
      QVERIFY2(withoutBlanks(text).contains(withoutBlanks(line)), qPrintable(line));

    // A real printer is painted on directly (here the printer's own PDF output stands in).
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString direct = f->folder() + QStringLiteral("/direct.pdf");
    printer.setOutputFileName(direct);
    const CalcSheet sheet = commands()->currentSheet(sample());
    printer.setPageLayout(calcSheetPageLayout(sheet));
    QCOMPARE(paintCalcSheet(printer, sheet), 1);
    const QString painted = withoutBlanks(pdfText(direct));
    // Digits and Latin letters extract as they are on any printer output.
    QVERIFY2(painted.contains(QStringLiteral("2026/11/30")), qPrintable(painted));
    QVERIFY2(painted.contains(withoutBlanks(sheet.textLines.value(2))), qPrintable(painted));
  }

  // The chain's sheet lists the checks of its segments after the table while 规范校核 is on,
  // and leaves them out when it is off.
  void chainSheetFollowsTheCheckOption() {
    auto *chainType = f->find<QRadioButton>(QStringLiteral("RadioButton4"));
    chainType->click();
    QTRY_VERIFY(f->window->calcType() == CalcType::OutdoorDetail);
    auto *panel = f->window->findChild<DetailCalcPanel *>();
    QVERIFY(panel);
    for (int k = 0; k < 2; ++k) {
      TDetailCalcData d;
      d.D_管段长度_m = 40;
      d.D_本段汇水面积_ha = 0.3;
      d.D_本段径流系数 = 0.6;
      d.D_重现期_y = 3;
      d.D_管道材质 = f->window->findChild<QComboBox *>(QStringLiteral("cbb_Pipe"))->currentText();
      panel->detailState().DetailCalcList.push_back(d);
    }
    panel->CalcDetailNetwork(false);
    QVERIFY(!panel->detailState().DetailCalcList[1].D_管径前缀.isEmpty() ||
            panel->detailState().DetailCalcList[1].D_管径mm > 0);

    commands()->askTitleBlock = [](const TitleBlock &) {
      return std::optional<TitleBlock>(sample());
    };
    QAction *option = action("menu_StandardChecks");
    for (const bool on : {true, false}) {
      if (option->isChecked() != on)
        option->trigger();
      const QString pdf =
          f->folder() + (on ? QStringLiteral("/on.pdf") : QStringLiteral("/off.pdf"));
      commands()->askPdfPath = [&pdf](const QString &) { return pdf; };
      action("mni_CalcSheetPdf")->trigger();
      const QString text = pdfText(pdf);
      QVERIFY2(text.contains(QStringLiteral("室外雨水管渠水力计算表")), qPrintable(text));
      QCOMPARE(text.contains(QStringLiteral("[规范校核]")), on);
      QCOMPARE(text.contains(QStringLiteral("管段2-3")), on);
      QCOMPARE(text.contains(QStringLiteral("第 2 页 共 2 页")), on);
    }
  }

  // Cancelling the title block asks nothing more and writes nothing; an empty chain is said
  // before any dialog.
  void cancelAndNothingToPrint() {
    int asked = 0;
    commands()->askTitleBlock = [&asked](const TitleBlock &) {
      ++asked;
      return std::optional<TitleBlock>();
    };
    commands()->askPdfPath = [](const QString &) -> QString {
      QTest::qFail("the file was asked after a cancel", __FILE__, __LINE__);
      return {};
    };
    action("mni_CalcSheetPdf")->trigger();
    QCOMPARE(asked, 1);

    auto *chainType = f->find<QRadioButton>(QStringLiteral("RadioButton4"));
    QVERIFY(chainType);
    chainType->click();
    QTRY_VERIFY(f->window->calcType() == CalcType::OutdoorDetail);
    f->watchdog.expect(QStringLiteral("错误"));
    action("mni_CalcSheetPdf")->trigger();
    QTRY_COMPARE(f->watchdog.answered.size(), 1);
    QCOMPARE(f->watchdog.answered[0].text, QStringLiteral("出错：") + SheetTexts::NoSegments);
    QCOMPARE(asked, 1);
  }
};

LINSUAN_TEST(TestCalcSheetWindow)
#include "test_calc_sheet_window.moc"
