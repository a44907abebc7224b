// What the "[规范校核]" block adds to the recalculation of one keystroke: the same recalculation
// on the shipped catalogue with the block (argument 1) and without it (argument 0), for a pipe,
// an open ditch and a roof; what the checks add measured alone; and the check column of a
// 1000-segment chain as the grid refreshes it.
#include "bench_session.h"
#include "chain/chain_checks.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

using Fixture = BenchSession;

Fixture &fixture() {
  static Fixture f;
  return f;
}

void run(benchmark::State &state, CalcInputs in) {
  Fixture &f = fixture();
  in.standardChecks = state.range(0) != 0;
  for (auto _ : state) {
    const CalcOutcome outcome = f.session->calculate(in);
    if (outcome.status != CalcOutcome::Status::Finished)
      state.SkipWithError("the recalculation did not finish");
    benchmark::DoNotOptimize(outcome.memoText.size());
  }
}

void BM_OutdoorPipe(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::OutdoorEstimate, {}));
}
void BM_OutdoorOpenDitch(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::OutdoorEstimate, QStringLiteral("梯形明沟")));
}
void BM_RoofMulti(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::RoofMulti, {}));
}

// Exactly what the checks add to a run, on the state the run left: the material's class, the
// block, and the memo text it is appended to (which then stops sharing CalcText's data). Less
// exposed to the load of a shared machine than the difference of two whole runs.
void added(benchmark::State &state, CalcInputs in) {
  Fixture &f = fixture();
  const CalcOutcome outcome = f.session->calculate(in);
  if (outcome.status != CalcOutcome::Status::Finished)
    state.SkipWithError("the recalculation did not finish");
  for (auto _ : state) {
    QString memo = outcome.memoText;
    memo += f.session->standardCheckBlock(memo);
    benchmark::DoNotOptimize(memo.size());
  }
}
void BM_AddedOutdoorPipe(benchmark::State &s) {
  added(s, fixture().inputs(CalcType::OutdoorEstimate, {}));
}
void BM_AddedOutdoorOpenDitch(benchmark::State &s) {
  added(s, fixture().inputs(CalcType::OutdoorEstimate, QStringLiteral("梯形明沟")));
}
void BM_AddedRoofMulti(benchmark::State &s) {
  added(s, fixture().inputs(CalcType::RoofMulti, {}));
}

// The check column of a calculated 1000-segment chain, pipes and open ditches alternating.
void BM_ChainCheckColumn1000(benchmark::State &state) {
  std::vector<TDetailCalcData> chain(1000);
  for (int i = 0; i < 1000; ++i) {
    TDetailCalcData &d = chain[i];
    initDetailCalcData(d);
    d.D_坡度千分之 = 1 + i % 5;
    d.D_流速_ms = 0.5 + (i % 7) * 0.3;
    if (i % 2) {
      d.D_管道材质 = QStringLiteral("梯形明沟");
      d.D_沟底宽_m = 0.2 + (i % 3) * 0.1;
      d.D_沟深度_m = 0.3 + (i % 4) * 0.2;
    } else {
      d.D_管道材质 = QStringLiteral("钢筋混凝土管");
      d.D_管径前缀 = QStringLiteral("d");
      d.D_管径mm = 200 + (i % 4) * 100;
    }
  }
  StandardChecks::PipeKind concrete;
  concrete.pipeType = QStringLiteral("混凝土管");
  concrete.diameters = {300, 400, 500, 600, 700, 800, 900, 1000};
  for (auto _ : state)
    for (int i = 0; i < 1000; ++i)
      benchmark::DoNotOptimize(detailGridCheckText(chain, i, concrete).text.size());
}

} // namespace

BENCHMARK(BM_OutdoorPipe)->Arg(0)->Arg(1);
BENCHMARK(BM_OutdoorOpenDitch)->Arg(0)->Arg(1);
BENCHMARK(BM_RoofMulti)->Arg(0)->Arg(1);
BENCHMARK(BM_AddedOutdoorPipe);
BENCHMARK(BM_AddedOutdoorOpenDitch);
BENCHMARK(BM_AddedRoofMulti);
BENCHMARK(BM_ChainCheckColumn1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
