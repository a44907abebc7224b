// The intensity window's two computations on the packaged catalogue: the default 9 × 11 table
// (one engine run per cell, queries included) and a 24-hour Chicago storm at one-minute steps.
#include "session/calc_session.h"
#include "storm/design_storm.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int columns(const QString &text) {
  return int(text.size()) * 6;
}

std::unique_ptr<CalcSession> openSession(const QTemporaryDir &dir, const QString &province,
                                         const QString &city) {
  CalcSession::Sources s;
  s.exeFolder = dir.path() + u'/';
  s.measure = columns;
  auto session = std::make_unique<CalcSession>(s);
  session->openOrThrow();
  session->listCity(province, city, false);
  return session;
}

void BM_IntensityTable(benchmark::State &state, const char *province, const char *city) {
  QTemporaryDir dir;
  const FormulaSource source{QString::fromUtf8(province), QString::fromUtf8(city), false};
  auto session = openSession(dir, source.province, source.city);
  const QStringList periods = defaultTablePeriods(), durations = defaultTableDurations();
  for (auto _ : state) {
    IntensityTable table =
        buildIntensityTable(*session, source, periods, durations, IntensityUnit::LSha);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK_CAPTURE(BM_IntensityTable, selected_formula, "北京", "北京")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IntensityTable, automatic_choice, "广东", "广州中心城区")
    ->Unit(benchmark::kMillisecond);

void BM_ChicagoStorm1440(benchmark::State &state) {
  QTemporaryDir dir;
  const FormulaSource source{QStringLiteral("北京"), QStringLiteral("北京"), false};
  auto session = openSession(dir, source.province, source.city);
  for (auto _ : state) {
    DesignStorm storm =
        buildDesignStorm(*session, source, QStringLiteral("5"), 1440, 1, 0.4, Extrapolation::Allow);
    benchmark::DoNotOptimize(storm);
  }
}
BENCHMARK(BM_ChicagoStorm1440)->Unit(benchmark::kMillisecond);

void BM_ChicagoStorm1440SwmmText(benchmark::State &state) {
  QTemporaryDir dir;
  const FormulaSource source{QStringLiteral("北京"), QStringLiteral("北京"), false};
  auto session = openSession(dir, source.province, source.city);
  const DesignStorm storm =
      buildDesignStorm(*session, source, QStringLiteral("5"), 1440, 1, 0.4, Extrapolation::Allow);
  for (auto _ : state) {
    QString text = designStormSwmm(storm, QStringLiteral("Chicago"));
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_ChicagoStorm1440SwmmText)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
