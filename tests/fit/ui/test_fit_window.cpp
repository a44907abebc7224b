// The compilation window: a pasted table fitted and shown, residual cells coloured where they
// break both limits, refused data shown as such.
#include "fit/ui/fit_window.h"

#include "../fit_fixture.h"
#include "session/calc_session.h"
#include "test_registry.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace FitFixture;

class TestFitWindow : public QObject {
  Q_OBJECT

private Q_SLOTS:
  void aPastedTableIsFitted() {
    QTemporaryDir dir;
    CalcSession::Sources sources;
    sources.exeFolder = dir.path();
    CalcSession session(sources);
    FitWindow window(session, {});
    StormTable table = tableOf(style1(16.696, 0.954, 18.825, 0.751));
    // One cell 10 % off: it breaks both limits and is coloured; the others are not.
    table.intensity[2][3] *= 1.1;
    QString text = intensityTableCsv(table, TableUnit::LitresPerSecondHectare, 4);
    window.setDataText(text.replace(u',', u'\t'));
    QVERIFY(window.compute());
    QVERIFY(window.fit().has_value());
    QVERIFY(window.resultText().contains(QStringLiteral("总公式\tq=")));
    const QTableWidget *residuals = window.residualTable();
    QCOMPARE(residuals->columnCount(), 8);
    QCOMPARE(residuals->rowCount(), 13);
    int coloured = 0;
    for (int j = 0; j < 11; ++j)
      for (int k = 0; k < 8; ++k)
        if (residuals->item(j, k)->background().style() != Qt::NoBrush)
          ++coloured;
    QVERIFY(residuals->item(3, 2)->background().style() != Qt::NoBrush);
    QVERIFY(coloured < 5);
    QVERIFY(window.findChild<QPushButton *>(QStringLiteral("ButtonSaveFormula"))->isEnabled());

    window.setDataText(QStringLiteral("t\t2\t5\n5\t2\t3\n"));
    QVERIFY(!window.compute());
    QVERIFY(window.resultText().startsWith(QStringLiteral("出错：")));
    QVERIFY(!window.findChild<QPushButton *>(QStringLiteral("ButtonReport"))->isEnabled());
  }
};

LINSUAN_TEST(TestFitWindow)
#include "test_fit_window.moc"
