// 输出结果 on the panel: the refusals, the proposed name, the forced extension, the written file
// and its opening; a cancelled dialog writes nothing.
#include "../chain_fixture.h"
#include "chain/ui/chain_calc_panel.h"
#include "test_registry.h"
#include "zip_entries.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace DetailTest;

namespace {

struct Panel {
  Fixture f;
  DetailCalcPanel panel;
  QStringList infos;
  QStringList errors;
  QStringList proposed;
  QStringList opened;
  QString answer; // the save dialog's choice

  explicit Panel(int segments) {
    panel.setHost({[this] { return &f.session; }, [this] { return f.inputs; }, {}});
    panel.showError = [this](const QString &text) { errors << text; };
    CalcWorkbookCommand &command = panel.workbookCommand();
    command.showInfo = [this](const QString &text) { infos << text; };
    command.showError = [this](const QString &text) { errors << text; };
    command.askFileName = [this](const QString &name) {
      proposed << name;
      return answer;
    };
    command.openFile = [this](const QString &file) { opened << file; };
    for (int i = 0; i < segments; ++i)
      panel.detailState().DetailCalcList.push_back(pipeSegment());
    if (segments > 0)
      panel.RefreshDetailGridRows(1, segments);
  }

  void click(int tag) {
    auto *button = panel.findChild<QPushButton *>(QStringLiteral("btn_XiangSuan%1").arg(tag));
    QVERIFY(button && button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

} // namespace

class TestCalcWorkbookCommand : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void refusals_data() {
    QTest::addColumn<int>("segments");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty table") << 0 << QStringLiteral("没有计算结果可以输出！");
    QTest::newRow("not calculated") << 2 << QStringLiteral("请先计算（初算或复算）");
  }
  void refusals() {
    QFETCH(int, segments);
    QFETCH(QString, text);
    Panel p(segments);
    p.click(5);
    QCOMPARE(p.infos, QStringList{text});
    QVERIFY(p.proposed.isEmpty());
    QVERIFY(p.opened.isEmpty());
  }

  // The workbook states what the chain was computed with, not what a calculation of another
  // type left in the session since: computed at P = 2, exported after a 屋面单斗 run at P = 10.
  void headerStatesTheChainsOwnReturnPeriod() {
    Panel p(2);
    p.click(4); // 初算
    p.click(6); // 复算
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    CalcInputs roof = p.f.inputs;
    roof.calcType = CalcType::RoofSingle;
    roof.EditRepeatYear = QStringLiteral("10");
    QCOMPARE(p.f.session.calculateIntensity(roof).status, CalcOutcome::Status::Finished);
    QCOMPARE(p.f.session.state().AllData.A_重现期, 10.0);

    QTemporaryDir dir;
    p.answer = dir.filePath(QStringLiteral("chain"));
    p.click(5);
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QCOMPARE(p.opened.size(), 1);
    const QByteArray strings =
        TestZip::readZip(p.opened.first()).value(QStringLiteral("xl/sharedStrings.xml"));
    QVERIFY2(strings.contains(QStringLiteral("P=2年").toUtf8()), strings.left(2000).constData());
    QVERIFY(!strings.contains(QStringLiteral("P=10年").toUtf8()));
  }

  void writesAndOpensTheWorkbook() {
    Panel p(2);
    p.click(4); // 初算
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QTemporaryDir dir;

    p.answer = QString(); // cancelled
    p.click(5);
    QCOMPARE(p.proposed, QStringList{QStringLiteral("广东-测试市 室外详算结果.xlsx")});
    QVERIFY(p.opened.isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());

    p.answer = dir.filePath(QStringLiteral("方案1")); // the extension is added
    p.click(5);
    const QString target = dir.filePath(QStringLiteral("方案1.xlsx"));
    QVERIFY2(p.errors.isEmpty(), qPrintable(p.errors.join(u'\n')));
    QCOMPARE(p.opened, QStringList{target});
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(4);
    QCOMPARE(head, QByteArray("PK\x03\x04", 4));
    QVERIFY(p.infos.isEmpty());
  }

  // A failure is shown as an error and nothing is opened.
  void failureIsShown() {
    Panel p(1);
    p.click(4);
    QTemporaryDir dir;
    p.answer = dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
    p.click(5);
    QCOMPARE(p.errors.size(), 1);
    QVERIFY2(p.errors.first().contains(QStringLiteral("folder")), qPrintable(p.errors.first()));
    QVERIFY(p.opened.isEmpty());
  }
};

LINSUAN_TEST(TestCalcWorkbookCommand)
#include "test_calc_workbook_command.moc"
