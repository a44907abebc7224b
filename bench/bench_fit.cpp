// Compiling a storm-intensity formula: fitting an 8 × 11 table (the total formula and the eight
// single-period formulas, statistics included), and turning 50 years of annual maxima at the 11
// durations into a table (three frequency curves per duration, the P-III one by curve fitting).
#include "../tests/fit/fit_fixture.h"
#include "../tests/fit/records_fixture.h"
#include "fit/formula_fit.h"
#include "fit/frequency_analysis.h"

#include <benchmark/benchmark.h>

namespace {

void BM_FitTable8x11(benchmark::State &state) {
  const StormTable table = FitFixture::withNoise(
      FitFixture::tableOf(FitFixture::style1(13290.630 / 167, 0.607, 39.126, 0.956)), 0.02, 3);
  for (auto _ : state) {
    TableFit fit = fitTable(table, FormulaStyle::Style1, TableUnit::LitresPerSecondHectare);
    benchmark::DoNotOptimize(fit);
  }
}
BENCHMARK(BM_FitTable8x11)->Unit(benchmark::kMillisecond);

void BM_RecordsToTable50x11(benchmark::State &state) {
  const RainfallRecords records = parseRainfallRecords(RecordsFixture::gumbelRecordsCsv(50, 99),
                                                       TableUnit::DepthMm, Sampling::AnnualMaximum);
  for (auto _ : state) {
    FrequencyAnalysis analysis =
        analyseRecords(records, Sampling::AnnualMaximum, defaultRecordPeriods());
    benchmark::DoNotOptimize(analysis);
  }
}
BENCHMARK(BM_RecordsToTable50x11)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
