#pragma once
// A calculation session on a small catalogue, as the engine tests use it.
#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "engine/formula_condition.h"
#include "session/calc_session.h"
#include "test_catalogue.h"
#include "test_support.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace EngineTest {

// The sample formula q = 2011(1+0.811 lg P)/(t+8)^0.711 in L/(s·ha).
inline constexpr int SampleType =
    FormulaType::GivesQ | FormulaType::UnitLSha | FormulaType::Style1 | FormulaType::Log10; // 4369

inline StormRow sampleFormula(const QString &id, const QString &province, const QString &city) {
  StormRow r = TestCatalogue::storm(id, province, city, SampleType, QStringLiteral("2011"),
                                    QStringLiteral("0.811"), QString(), QStringLiteral("8"),
                                    QStringLiteral("0.711"), QStringLiteral("总公式"));
  r.source = QStringLiteral("测试出处");
  r.area = QStringLiteral("测试地区");
  return r;
}

// The edits of the window at design (first calculation type, the sample values of the program's
// defaults) with a pipe material.
inline CalcInputs defaultInputs(const QString &province, const QString &city) {
  CalcInputs in = designInputs();
  in.pipeMaterial = QStringLiteral("铸铁管");
  in.province = province;
  in.city = city;
  return in;
}

// A session on a small catalogue. Its design flow is replaced by a counter, so the engine
// tests see only what the engine writes.
class Fixture {
  // First: the session's database copy is made from a file written here, and the folder stands
  // in for the executable's (no custom files in it).
  QTemporaryDir m_dir;

  CalcSession::Sources sources(const TestCatalogue::Catalogue &catalogue) {
    if (!m_dir.isValid())
      throw AppError(QStringLiteral("no temporary folder"));
    return TestCatalogue::sessionSources(m_dir.path(), catalogue);
  }

public:
  explicit Fixture(const TestCatalogue::Catalogue &catalogue)
      : session(sources(catalogue)), state(session.state()), engine(&session.engine()) {
    session.openOrThrow();
    engine->designFlowStep = [this](StormCalcState &s, const CalcInputs &, const Intensity &i) {
      ++designFlowCalls;
      designFlowP = s.AllData.A_重现期;
      designFlowIntensity = i;
    };
  }

  // The city change: the window rebuilds the list and forgets the current formula.
  void selectCity(const QString &province, const QString &city, bool showMainOnly = false) {
    session.listCity(province, city, showMainOnly);
  }

  CalcOutcome run(const CalcInputs &in) { return session.calculate(in); }

  // Sets the intensity results to a marker, to see whether a run wrote them.
  void markResults(double marker = 777) {
    TAllData &d = state.AllData;
    d.A_暴雨强度_LSha = d.A_暴雨强度_MmMin = d.A_暴雨强度_MmH = marker;
  }

  CalcSession session;
  StormCalcState &state;
  StormEngine *engine;
  int designFlowCalls = 0;
  double designFlowP = 0;
  std::optional<Intensity> designFlowIntensity; // what the last design-flow step was given
};

inline QStringList memoLines(const CalcOutcome &out) {
  QStringList lines = out.memoText.split(QStringLiteral("\r\n"));
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

inline bool near(double actual, double expected, double tolerance) {
  return qAbs(actual - expected) <= tolerance;
}

} // namespace EngineTest
