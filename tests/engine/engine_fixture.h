#pragma once
// A small catalogue in a temporary folder, the calculation state of one window and its engine,
// as the engine tests use them.
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "engine/storm_calc_state.h"
#include "test_catalogue.h"
#include "test_support.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace EngineTest {

// The sample formula q = 2011(1+0.811 lg P)/(t+8)^0.711 in L/(s·ha).
inline constexpr int SampleType = 0x1 | 0x10 | 0x100 | 0x1000; // 4369

inline StormRow sampleFormula(const QString &id, const QString &province, const QString &city) {
  StormRow r = TestCatalogue::storm(id, province, city, SampleType, QStringLiteral("2011"),
                                    QStringLiteral("0.811"), QString(), QStringLiteral("8"),
                                    QStringLiteral("0.711"), QStringLiteral("总公式"));
  r.source = QStringLiteral("测试出处");
  r.area = QStringLiteral("测试地区");
  return r;
}

// The inputs of the first calculation type with the sample values of the program's defaults.
inline CalcInputs defaultInputs(const QString &province, const QString &city) {
  CalcInputs in;
  in.calcType = CalcType::RoofSingle;
  in.EditRepeatYear = QStringLiteral("5");
  in.EditStormTime = QStringLiteral("5");
  in.EditFlowK = QStringLiteral("1");
  in.EditFlowArea = QStringLiteral("500");
  in.EditRunoffCoefficient = QStringLiteral("0.65");
  in.EditPipeNum = QStringLiteral("1");
  in.EditHengGuanPoDu = QStringLiteral("10");
  in.EditXuanDiaoGuanPoDu = QStringLiteral("10");
  in.EditGouKuan = QStringLiteral("0.40");
  in.EditGouCuCaoXiShu = QStringLiteral("0.013");
  in.EditBianPoXiShu = QStringLiteral("2.0");
  in.pipeMaterial = QStringLiteral("铸铁管");
  in.province = province;
  in.city = city;
  return in;
}

class Fixture {
  // First, so that it outlives the open database.
  QTemporaryDir m_dir;

public:
  explicit Fixture(const TestCatalogue::Catalogue &catalogue) {
    if (!m_dir.isValid())
      throw AppError(QStringLiteral("no temporary folder"));
    db.open(TestCatalogue::writeDatabase(m_dir.filePath(QStringLiteral("storm.db")), catalogue),
            QByteArray());
    engine = std::make_unique<StormEngine>(state, db, TestSupport::simpleMeasurer());
    engine->CalcDesignFlow = [this](StormCalcState &s, const CalcInputs &) {
      ++designFlowCalls;
      designFlowP = s.AllData.A_重现期;
    };
  }

  // The city change: the window rebuilds the list and forgets the current formula.
  void selectCity(const QString &province, const QString &city, bool showMainOnly = false) {
    state.CurrentFormula = nullptr;
    BuildCityFormulaList(state.FormulaList, db, QStringList(), province, city, showMainOnly);
  }

  CalcOutcome run(const CalcInputs &in) { return engine->MyCalcFuncMain(in); }

  // Sets every intensity and flow result to a marker, to see whether a run wrote them.
  void markResults(double marker = 777) {
    TAllData &d = state.AllData;
    d.A_暴雨强度_LSha = d.A_暴雨强度_MmMin = d.A_暴雨强度_MmH = marker;
    d.A_单位雨水流量_ls = d.A_总雨水流量_ls = d.A_总雨水流量_m3s = d.A_总雨水流量_m3h = marker;
    d.A_雨水流量_ls = d.A_雨水流量_m3s = d.A_雨水流量_m3h = marker;
  }

  FormulaDatabase db;
  StormCalcState state;
  std::unique_ptr<StormEngine> engine;
  int designFlowCalls = 0;
  double designFlowP = 0;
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
