// The chain's data file with 1000 segments on the shipped catalogue: reading it (decoding, the
// named lines, 28 fields a record), 复算 of what was read, both as 载入数据 runs them, writing
// it, and the whole way from the file to the calculation workbook.
#include "bench_chain.h"
#include "chain/calc_workbook.h"
#include "chain/chain_data_file.h"

#include <QFile>
#include <benchmark/benchmark.h>

namespace {

constexpr int Segments = 1000;

// The shared chain of 1000 segments, sized by 初算 and saved as a data file.
struct Fixture : BenchChain {
  QString path;
  CalcInputs in = inputs();
  bool ready = false;

  Fixture() {
    DetailCalcState sized = chain(Segments);
    if (!calculate(sized))
      return;
    DetailFileSettings s;
    s.province = in.province;
    s.city = in.city;
    s.repeatYear = QStringLiteral("3");
    s.stormTime = in.EditStormTime;
    s.pipeMaterial = pipe;
    s.calcByInner = true;
    s.defaultSlope = in.EditHengGuanPoDu;
    path = dir.filePath(QStringLiteral("chain.txt"));
    writeDetailDataFile(path, s, sized.DetailCalcList);
    ready = true;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

DetailFileLoad load(benchmark::State &state) {
  DetailFileLoad l = readDetailDataFile(fixture().path);
  if (l.status != DetailFileLoad::Status::Loaded || l.segments.size() != size_t(Segments))
    state.SkipWithError("the file did not load");
  return l;
}

void BM_LoadDataFile(benchmark::State &state) {
  if (!fixture().ready) {
    state.SkipWithError("the chain could not be calculated");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(load(state).segments.back().D_管径mm);
}

// 载入数据 as the window runs it: read, then 复算 of the segments read.
void BM_LoadAndRecalculate(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("the chain could not be calculated");
    return;
  }
  for (auto _ : state) {
    DetailCalcState chain;
    chain.DetailCalcList = load(state).segments;
    const DetailNetworkOutcome out = calcDetailNetwork(*f.session, chain, f.in, ChainPass::Recalc);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      state.SkipWithError(qPrintable(out.messageText));
    benchmark::DoNotOptimize(chain.DetailCalcList.back().D_设计流量_ls);
  }
}

void BM_SaveDataFile(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("the chain could not be calculated");
    return;
  }
  const DetailFileLoad l = load(state);
  DetailFileSettings s;
  const QString out = f.dir.filePath(QStringLiteral("saved.txt"));
  for (auto _ : state)
    writeDetailDataFile(out, s, l.segments);
}

// The whole way from a data file to its workbook: 载入数据 (read + 复算), then 输出结果 from the
// grid texts.
void BM_LoadRecalculateAndExport(benchmark::State &state) {
  Fixture &f = fixture();
  if (!f.ready) {
    state.SkipWithError("the chain could not be calculated");
    return;
  }
  const QString target = f.dir.filePath(QStringLiteral("chain.xlsx"));
  for (auto _ : state) {
    DetailCalcState chain;
    chain.DetailCalcList = load(state).segments;
    const DetailNetworkOutcome out = calcDetailNetwork(*f.session, chain, f.in, ChainPass::Recalc);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      state.SkipWithError(qPrintable(out.messageText));
    CalcWorkbookData data =
        calcWorkbookDataOf(chain, f.in.calcByInner, sessionPipeTypes(*f.session));
    data.defaultMaterial = f.in.pipeMaterial;
    // A new file each time: replacing one would fill the user's recycle bin.
    QFile::remove(target);
    const QString error = exportCalcWorkbook(data, target);
    if (!error.isEmpty())
      state.SkipWithError(qPrintable(error));
  }
}

} // namespace

BENCHMARK(BM_LoadDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndRecalculate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadRecalculateAndExport)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
