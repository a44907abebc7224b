// The whole recalculation of one keystroke — intensity and sizing with the calculation text — for
// each calculation type on the shipped catalogue, with the worst cases: a ditch that cannot carry
// the flow (its depth search runs to the 1000 m limit) and a flow beyond every catalogue pipe.
#include "bench_session.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

using Fixture = BenchSession;

Fixture &fixture() {
  static Fixture f;
  return f;
}

void run(benchmark::State &state, const CalcInputs &in) {
  Fixture &f = fixture();
  for (auto _ : state) {
    const CalcOutcome outcome = f.session->calculate(in);
    if (outcome.status != CalcOutcome::Status::Finished)
      state.SkipWithError("the recalculation did not finish");
    benchmark::DoNotOptimize(outcome.memoText.size());
  }
}

void BM_RoofSingle(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::RoofSingle, {}));
}
void BM_RoofMulti(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::RoofMulti, {}));
}
void BM_OutdoorPipe(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::OutdoorEstimate, {}));
}
void BM_OutdoorTrapezoidDitch(benchmark::State &s) {
  run(s, fixture().inputs(CalcType::OutdoorEstimate, QStringLiteral("梯形明沟")));
}
// A covered ditch 1 mm wide with a roughness of 10 cannot carry 10 km² of rain within 1000 m.
void BM_WorstDitchCannotCarry(benchmark::State &s) {
  CalcInputs in = fixture().inputs(CalcType::OutdoorEstimate, QStringLiteral("矩形暗沟"));
  in.EditFlowArea = QStringLiteral("10000000");
  in.EditGouKuan = QStringLiteral("0.001");
  in.EditGouCuCaoXiShu = QStringLiteral("10");
  in.EditHengGuanPoDu = QStringLiteral("0.001");
  run(s, in);
}
// Every catalogue diameter is tried and none suffices (multi roof: suspended and outfall pipe).
void BM_WorstPipeTooSmall(benchmark::State &s) {
  CalcInputs in = fixture().inputs(CalcType::RoofMulti, {});
  in.EditFlowArea = QStringLiteral("10000000");
  run(s, in);
}

} // namespace

BENCHMARK(BM_RoofSingle);
BENCHMARK(BM_RoofMulti);
BENCHMARK(BM_OutdoorPipe);
BENCHMARK(BM_OutdoorTrapezoidDitch);
BENCHMARK(BM_WorstDitchCannotCarry);
BENCHMARK(BM_WorstPipeTooSmall);
BENCHMARK_MAIN();
