// The network calculation of the outdoor chain (初算 and 复算) over chains of 10, 100 and 1000
// segments, pipes and open ditches mixed, on the shipped catalogue: every segment runs the
// intensity driver (with its database query) and one catalogue or depth search.
#include "bench_chain.h"

#include <benchmark/benchmark.h>

namespace {

using Fixture = BenchChain;

Fixture &fixture() {
  static Fixture f;
  return f;
}

void run(benchmark::State &state, bool recalc) {
  Fixture &f = fixture();
  DetailCalcState chain = f.chain(static_cast<int>(state.range(0)));
  const CalcInputs in = f.inputs();
  // 复算 needs the diameters and depths of a first calculation.
  if (calcDetailNetwork(*f.session, chain, in, ChainPass::Initial).status !=
      DetailNetworkOutcome::Status::Finished) {
    state.SkipWithError("the first calculation did not finish");
    return;
  }
  for (auto _ : state) {
    const DetailNetworkOutcome out =
        calcDetailNetwork(*f.session, chain, in, recalc ? ChainPass::Recalc : ChainPass::Initial);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      state.SkipWithError(qPrintable(out.messageText));
    benchmark::DoNotOptimize(chain.DetailCalcList.back().D_设计流量_ls);
  }
  state.SetComplexityN(state.range(0));
}

void BM_InitialCalculation(benchmark::State &s) {
  run(s, false);
}
void BM_Recalculation(benchmark::State &s) {
  run(s, true);
}

} // namespace

BENCHMARK(BM_InitialCalculation)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK(BM_Recalculation)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_MAIN();
