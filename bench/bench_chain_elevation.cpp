// The elevations of computed chains of 10, 100 and 1000 segments (pipes and open ditches mixed, on
// the shipped catalogue, all at 5‰ over 40 m; a ground elevation at every manhole falling 4.75‰,
// every tenth segment 7.5‰, so that the start drops there and the depth stays that of a real
// chain): crown matching, water-surface matching (a depth of flow per segment) and the grid's
// elevation columns (the elevations and their texts). Goal: 1000 segments in 5 ms.
#include "bench_chain.h"
#include "chain/chain_elevation.h"
#include "chain/chain_elevation_columns.h"

#include <benchmark/benchmark.h>

namespace {

BenchChain &fixture() {
  static BenchChain f;
  return f;
}

// A computed chain of n segments with ground at every manhole, or an empty one when the
// calculation did not finish.
DetailCalcState computedChain(int n) {
  BenchChain &f = fixture();
  DetailCalcState chain = f.chain(n);
  if (calcDetailNetwork(*f.session, chain, f.inputs(), ChainPass::Initial).status !=
      DetailNetworkOutcome::Status::Finished)
    return {};
  double ground = 100;
  for (int k = 0; k < n; ++k) {
    TDetailCalcData &d = chain.DetailCalcList[size_t(k)];
    d.D_起点地面标高_m = ground;
    ground -= (k % 10 == 9 ? 0.0075 : 0.00475) * d.D_管段长度_m;
    d.D_终点地面标高_m = ground;
  }
  return chain;
}

void run(benchmark::State &state, NodeConnection connection, bool texts) {
  DetailCalcState chain = computedChain(static_cast<int>(state.range(0)));
  if (chain.DetailCalcList.empty()) {
    state.SkipWithError("the chain's calculation did not finish");
    return;
  }
  chain.elevation.connection = connection;
  for (auto _ : state) {
    if (texts) {
      const ElevationTable table = elevationTable(chain);
      benchmark::DoNotOptimize(table.rows.back());
    } else {
      const ChainElevation e = computeChainElevation(chain.DetailCalcList, chain.elevation);
      if (!e.computed())
        state.SkipWithError(qPrintable(e.missing));
      benchmark::DoNotOptimize(e.profile.segments.back().invertEnd);
    }
  }
  state.SetComplexityN(state.range(0));
}

void BM_CrownMatching(benchmark::State &s) {
  run(s, NodeConnection::CrownMatching, false);
}
void BM_WaterSurfaceMatching(benchmark::State &s) {
  run(s, NodeConnection::WaterSurfaceMatching, false);
}
void BM_ElevationColumns(benchmark::State &s) {
  run(s, NodeConnection::CrownMatching, true);
}

} // namespace

BENCHMARK(BM_CrownMatching)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterSurfaceMatching)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElevationColumns)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
