// One intensity calculation as every keystroke runs it (database queries included), for the four
// ways a city finds its intensity: its selected formula, interval variables, interpolation and
// the direct table.
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "common/app_error.h"
#include "engine/calc_fields.h"
#include "engine/storm_engine.h"
#include "test_catalogue.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>

namespace {

const QString Province = QStringLiteral("测试省");

StormRow formula(const char *id, const char *city, const char *a1, const char *c, const char *b,
                 const char *n, const char *title) {
  StormRow r =
      TestCatalogue::storm(QString::fromUtf8(id), Province, QString::fromUtf8(city), 4369,
                           QString::fromUtf8(a1), QString::fromUtf8(c), QStringLiteral(""),
                           QString::fromUtf8(b), QString::fromUtf8(n), QString::fromUtf8(title));
  r.area = QStringLiteral("全市");
  r.source = QStringLiteral("出处");
  r.condition = QStringLiteral("");
  return r;
}

// A plain database with the rows the engine's queries read.
QString writeCatalogue(const QString &path) {
  TestCatalogue::Catalogue cat;
  // The selected formula.
  cat.storm << formula("1", "普通市", "2011", "0.811", "8", "0.711", "总公式");
  // Interval variables: A, b and n depend on ln(P − p).
  StormRow interval = formula("2", "区间市", "(56.414+21.398LN(P-0.509))", "0",
                              "(24.898+4.496LN(P-0.836))", "(0.934-0.004LN(P-0.099))", "总公式");
  interval.type = 290;
  interval.a1c = QStringLiteral("0");
  cat.storm << interval;
  // One formula per return period; P = 7 lies between 5 and 10.
  const char *const periods[][5] = {{"1000", "0.5", "10", "0.70", "P=2"},
                                    {"1150", "0.6", "11", "0.73", "P=3"},
                                    {"1300", "0.7", "12", "0.76", "P=5"},
                                    {"1800", "0.8", "15", "0.80", "P=10"}};
  int id = 3;
  for (const auto &row : periods) {
    StormRow r = formula(QByteArray::number(id++).constData(), "插值市", row[0], row[1], row[2],
                         row[3], row[4]);
    r.a1c = QStringLiteral("0");
    r.condition = QString::fromUtf8(row[4]);
    cat.storm << r;
  }
  cat.autocity << TestCatalogue::AutoCity{QStringLiteral("插值市"), Province, 1, 1, QString()};
  // The direct table, with a formula behind it.
  cat.storm << formula("7", "查表市", "2011", "0.811", "8", "0.711", "总公式");
  cat.autocity << TestCatalogue::AutoCity{QStringLiteral("查表市"), Province, 3, 2, QString()};
  for (int p : {1, 2, 3, 5, 10, 20, 50, 100})
    for (int t = 5; t <= 180; t += 5)
      cat.substorm << SubStormRow{2, p, t, 16, 3000.0 / (t + 8) * (1 + 0.8 * p / 10.0)};
  try {
    return TestCatalogue::writeDatabase(path, cat);
  } catch (const AppError &e) {
    std::fprintf(stderr, "bench catalogue: %s\n", qPrintable(e.message()));
    std::abort();
  }
}

struct Setup {
  QTemporaryDir dir;
  FormulaDatabase db;
  StormCalcState state;
  std::unique_ptr<StormEngine> engine;
  CalcInputs inputs;

  Setup(const QString &city, const QString &p, const QString &t) {
    db.open(writeCatalogue(dir.filePath(QStringLiteral("storm.db"))), QByteArray());
    // Average width of a character of the window's font.
    engine = std::make_unique<StormEngine>(state, db,
                                           [](const QString &s) { return int(s.size()) * 8; });
    buildCityFormulaList(state.FormulaList, db, QStringList(), Province, city, false);
    // The window's design texts, with the return period and the duration of the case.
    inputs = designInputs();
    inputs.EditRepeatYear = p;
    inputs.EditStormTime = t;
    inputs.pipeMaterial = QStringLiteral("铸铁管");
    inputs.province = Province;
    inputs.city = city;
  }
};

void runCity(benchmark::State &st, const char *city, const char *p, const char *t) {
  Setup s(QString::fromUtf8(city), QString::fromUtf8(p), QString::fromUtf8(t));
  const CalcOutcome first = s.engine->MyCalcFuncMain(s.inputs);
  if (first.status != CalcOutcome::Status::Finished || !first.intensityComputed) {
    st.SkipWithError(qPrintable(first.messageText));
    return;
  }
  for (auto _ : st) {
    CalcOutcome out = s.engine->MyCalcFuncMain(s.inputs);
    benchmark::DoNotOptimize(out);
  }
  st.counters["q"] = s.state.AllData.A_暴雨强度_LSha;
}

void BM_PlainCity(benchmark::State &st) {
  runCity(st, "普通市", "5", "5");
}
void BM_IntervalVariableCity(benchmark::State &st) {
  runCity(st, "区间市", "5", "10");
}
void BM_InterpolationCity(benchmark::State &st) {
  runCity(st, "插值市", "7", "10");
}
// Above the last return period: the made formula is checked before it is used.
void BM_ExtrapolationCity(benchmark::State &st) {
  runCity(st, "插值市", "20", "10");
}
void BM_TableCity(benchmark::State &st) {
  runCity(st, "查表市", "2.9", "10.5");
}

} // namespace

BENCHMARK(BM_PlainCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntervalVariableCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpolationCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtrapolationCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableCity)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
