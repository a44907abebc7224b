// `linsuan-cli formulas`: the city's formulas as the drop-down lists them, without the window's
// placeholder entry "临时"; a city that chooses its formula by P and t says so on a line of its
// own.
#include "catalogue/city_formula_list.h"
#include "engine/formula_expression.h"
#include "program_run.h"
#include "session/calc_session.h"
#include "test_registry.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

using TestProcess::Run;

class TestCliFormulas : public QObject {
  Q_OBJECT

  QTemporaryDir m_dir;
  QString m_program;
  std::unique_ptr<CalcSession> m_session; // the shipped catalogue, no custom files

private Q_SLOTS:
  void initTestCase() {
    m_program = m_dir.filePath(u"linsuan-cli"_s);
    QVERIFY(TestProcess::copyCliProgram(m_program));
    CalcSession::Sources sources;
    sources.exeFolder = m_dir.path();
    sources.measure = TestSupport::simpleMeasurer();
    m_session = std::make_unique<CalcSession>(sources);
    m_session->openOrThrow();
  }
  void cleanupTestCase() { m_session.reset(); }

  void listing_data() {
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("city");
    QTest::addColumn<QString>("choice"); // the line's text after "自动选择\t"; empty: no line
    const QString lead = u"该城市按重现期P和降雨历时t自动选用上列公式："_s;
    QTest::newRow("one formula") << u"重庆"_s << u"江北区"_s << QString();
    QTest::newRow("by condition") << u"广东"_s << u"广州中心城区"_s
                                  << lead + u"取适用条件相符的公式"_s;
    QTest::newRow("interpolated")
        << u"广东"_s << u"广州中心城区（单一重现期）"_s
        << lead + u"取适用条件相符的公式，都不相符时按相邻重现期的公式插值"_s;
  }
  void listing() {
    QFETCH(QString, province);
    QFETCH(QString, city);
    QFETCH(QString, choice);
    const Run r = TestProcess::runProgram(m_program, {u"formulas"_s, province, city});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.out.contains(CityListTexts::Temporary), qPrintable(r.out));

    m_session->listCity(province, city, false);
    QString expected;
    int formulas = 0;
    for (const FormulaListEntry &entry : m_session->state().FormulaList.entries) {
      if (!entry.formula)
        continue;
      buildFormulaText(*entry.formula);
      expected += entry.text + u'\t' + entry.formula->A_显示公式 + u'\t' +
                  entry.formula->A_condition + u'\n';
      ++formulas;
    }
    QVERIFY(formulas > 0);
    // The window keeps its placeholder.
    QCOMPARE(m_session->state().FormulaList.entries.last().text == CityListTexts::Temporary,
             !choice.isEmpty());
    if (!choice.isEmpty())
      expected += u"自动选择\t"_s + choice + u"\t\n"_s;
    QCOMPARE(r.out, expected);
  }
};

LINSUAN_TEST(TestCliFormulas)
#include "test_cli_formulas.moc"
