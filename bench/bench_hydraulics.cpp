// The hydraulic searches at their worst: a ditch that cannot carry the flow (the whole depth range
// up to 1000 m) and a slope search that climbs until the velocity limit stops it. Both run on
// every keystroke of the main window.
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_hydraulics.h"

#include <benchmark/benchmark.h>

namespace {
void BM_DitchDepthBeyondLimit(benchmark::State &state) {
  const bool open = state.range(0) != 0;
  for (auto _ : state) {
    DitchDepthResult r;
    // 1e9 L/s is far beyond what a 0.4 m ditch carries at 1000 m depth.
    const bool ok = calcDitchDepth(1e9, open, 0, 0.005, 0.013, 0.4, r);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DitchDepthBeyondLimit)->Arg(1)->Arg(0)->ArgName("open");

void BM_DitchDepthTypical(benchmark::State &state) {
  for (auto _ : state) {
    DitchDepthResult r;
    benchmark::DoNotOptimize(calcDitchDepth(90, true, 2, 0.005, 0.013, 0.4, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DitchDepthTypical);

// Negative side slopes fall back to the millimetre-by-millimetre search: its cost for comparison.
void BM_DitchDepthStepByStep(benchmark::State &state) {
  for (auto _ : state) {
    DitchDepthResult r;
    benchmark::DoNotOptimize(calcDitchDepth(1e9, true, -0.1, 0.005, 0.013, 1.0, r));
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_DitchDepthStepByStep)->Unit(benchmark::kMillisecond);

PipeRecord steelRecord() {
  PipeRecord r;
  r.diameters = {QStringLiteral("50"), QStringLiteral("80"), QStringLiteral("100")};
  r.innerDiameters = {QStringLiteral("50"), QStringLiteral("80"), QStringLiteral("100")};
  r.roughness = 0.012;
  r.pipeType = QStringLiteral("钢管");
  r.prefix = QStringLiteral("DN");
  return r;
}

// A flow the pipe cannot carry below 10 m/s: the search walks every ‰ up to that velocity.
void BM_PipeSlopeToVelocityLimit(benchmark::State &state) {
  const PipeRecord record = steelRecord();
  const double diameter = static_cast<double>(state.range(0));
  PipeSizing out;
  // More than the full pipe carries at 10 m/s.
  const double target = 3.1416 * diameter * diameter / 4e6 * 10.5;
  for (auto _ : state) {
    const bool ok = findPipeSlope(record, false, diameter, 1, target, out);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out);
  }
  state.counters["slope"] = out.slope;
}
BENCHMARK(BM_PipeSlopeToVelocityLimit)->Arg(50)->Arg(100);
} // namespace

BENCHMARK_MAIN();
