// A network of 50 chains and 2,000 segments on the shipped catalogue (北京): the main chain of 40
// segments with 49 branches of 40 segments each, joining its manholes 1 … 40 and each other
// (every seventh branch joins the branch before it). 初算 of the whole network (goal ≤ 100 ms), and
// load + 复算 + export — the network data file read, the network computed, written again and
// exported as a SWMM model with its design storm (goal ≤ 1 s).
#include "bench_chain.h"
#include "chain/network_data_file.h"
#include "chain/swmm_export.h"
#include "storm/swmm_rain.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int Chains = 50;
constexpr int SegmentsPerChain = 40;

struct NetworkFixture : BenchChain {
  ChainNetwork network() const {
    ChainNetwork net;
    for (int c = 0; c < Chains; ++c) {
      NetworkChain chain;
      chain.name = c == 0 ? NetworkTexts::MainChain : NetworkTexts::branchName(c);
      chain.state = BenchChain::chain(SegmentsPerChain);
      // Branches join near the main chain's head, where the durations are still short: smaller
      // areas and the largest pipes keep the flows within the catalogue.
      // Concrete pipes: the catalogue's largest sizes.
      for (TDetailCalcData &s : chain.state.DetailCalcList) {
        s.D_本段汇水面积_ha = 0.0005;
        if (s.D_管道材质 == pipe)
          s.D_管道材质 = QStringLiteral("钢筋混凝土管");
      }
      if (c > 0)
        chain.junction =
            (c % 7 == 0) ? ChainJunction{c - 1, 20} : ChainJunction{0, 1 + (c % SegmentsPerChain)};
      net.chains.push_back(std::move(chain));
    }
    return net;
  }

  DetailFileSettings settings() const {
    DetailFileSettings s;
    s.province = QStringLiteral("北京");
    s.city = QStringLiteral("北京");
    s.repeatYear = QStringLiteral("3.00");
    s.stormTime = QStringLiteral("10.00");
    s.pipeMaterial = pipe;
    s.defaultSlope = QStringLiteral("5.000");
    return s;
  }
};

NetworkFixture &fixture() {
  static NetworkFixture f;
  return f;
}

void BM_NetworkInitial(benchmark::State &state) {
  NetworkFixture &f = fixture();
  ChainNetwork net = f.network();
  const CalcInputs in = f.inputs();
  for (auto _ : state) {
    const DetailNetworkOutcome out = calcChainNetwork(*f.session, net, in, ChainPass::Initial);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      state.SkipWithError(qPrintable(out.messageText));
    benchmark::DoNotOptimize(net.chains.front().state.DetailCalcList.back().D_设计流量_ls);
  }
  state.counters["segments"] = net.segmentCount();
}

void BM_NetworkLoadRecalcExport(benchmark::State &state) {
  NetworkFixture &f = fixture();
  ChainNetwork first = f.network();
  const CalcInputs in = f.inputs();
  if (calcChainNetwork(*f.session, first, in, ChainPass::Initial).status !=
      DetailNetworkOutcome::Status::Finished) {
    state.SkipWithError("the first calculation did not finish");
    return;
  }
  const QString path = f.dir.filePath(QStringLiteral("管网.txt"));
  const QString saved = f.dir.filePath(QStringLiteral("管网2.txt"));
  const QString inp = f.dir.filePath(QStringLiteral("管网.inp"));
  writeNetworkDataFile(path, f.settings(), first);
  PipeCatalogue &pipes = f.session->pipes();
  for (auto _ : state) {
    NetworkFileLoad load = readNetworkDataFile(path);
    if (load.file.status != DetailFileLoad::Status::Loaded) {
      state.SkipWithError(qPrintable(load.file.errorText));
      break;
    }
    if (calcChainNetwork(*f.session, load.network, in, ChainPass::Recalc).status !=
        DetailNetworkOutcome::Status::Finished) {
      state.SkipWithError("复算 did not finish");
      break;
    }
    writeNetworkDataFile(saved, f.settings(), load.network);
    const ModelRain rain = modelDesignRain(*f.session, {in.province, in.city, false}, 3, 120);
    SwmmExport model;
    model.network = &load.network;
    model.rain = {rain.gage, rain.sections, rain.description, 120};
    model.pipeRoughness = [&pipes](const QString &m) { return pipes.GetPipeRecord(m).roughness; };
    writeSwmmFile(inp, model);
  }
}

} // namespace

BENCHMARK(BM_NetworkInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetworkLoadRecalcExport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
