// The chain's data file with 1000 segments on the shipped catalogue: reading it (decoding, the
// named lines, 28 fields a record), 复算 of what was read, both as 载入数据 runs them, writing
// it, and the whole way from the file to the calculation workbook.
#include "detail/calc_workbook.h"
#include "detail/detail_data_file.h"
#include "detail/detail_network.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Segments = 1000;

int width(const QString &text) {
  return int(text.size()) * 7;
}

struct Fixture {
  QTemporaryDir dir; // the executable's folder, without custom files
  std::unique_ptr<CalcSession> session;
  QString path;
  CalcInputs inputs;
  bool ready = false;

  Fixture() {
    CalcSession::Sources sources;
    sources.exeFolder = dir.path();
    sources.measure = width;
    session = std::make_unique<CalcSession>(sources);
    session->openOrThrow();
    const QString pipe = session->database().pipes().value(0).pipeName;
    session->listCity(QStringLiteral("北京"), QStringLiteral("北京"), false);
    inputs = defaultInputs(CalcType::OutdoorDetail);
    inputs.pipeMaterial = pipe;
    inputs.province = QStringLiteral("北京");
    inputs.city = QStringLiteral("北京");
    inputs.EditStormTime = QStringLiteral("10");
    inputs.EditHengGuanPoDu = QStringLiteral("5");

    // Every third segment an open rectangular ditch, the others pipes, sized by 初算 and saved.
    DetailCalcState chain;
    for (int k = 0; k < Segments; ++k) {
      TDetailCalcData d;
      d.D_管段长度_m = 40;
      d.D_本段汇水面积_ha = 0.002;
      d.D_本段径流系数 = 0.65;
      d.D_重现期_y = 3;
      d.D_坡度千分之 = 5;
      if (k % 3 == 2) {
        d.D_管道材质 = QStringLiteral("矩形明沟");
        d.D_沟底宽_m = 1.0;
        d.D_粗糙系数 = 0.015;
      } else {
        d.D_管道材质 = pipe;
      }
      chain.DetailCalcList.push_back(d);
    }
    session->state().AllData.A_是复算 = false;
    if (CalcDetailNetwork(*session, chain, inputs).status != DetailNetworkOutcome::Status::Finished)
      return;
    DetailFileSettings s;
    s.province = inputs.province;
    s.city = inputs.city;
    s.repeatYear = QStringLiteral("3");
    s.stormTime = inputs.EditStormTime;
    s.pipeMaterial = pipe;
    s.calcByInner = true;
    s.defaultSlope = inputs.EditHengGuanPoDu;
    path = dir.filePath(QStringLiteral("chain.txt"));
    WriteDetailDataFile(path, s, chain.DetailCalcList);
    ready = true;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

DetailFileLoad load(benchmark::State &state) {
  DetailFileLoad l = ReadDetailDataFile(fixture().path);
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
    f.session->state().AllData.A_是复算 = true;
    const DetailNetworkOutcome out = CalcDetailNetwork(*f.session, chain, f.inputs);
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
    WriteDetailDataFile(out, s, l.segments);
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
    f.session->state().AllData.A_是复算 = true;
    const DetailNetworkOutcome out = CalcDetailNetwork(*f.session, chain, f.inputs);
    if (out.status != DetailNetworkOutcome::Status::Finished)
      state.SkipWithError(qPrintable(out.messageText));
    CalcWorkbookData data;
    data.gridRows = CalcWorkbookGridRows(chain, f.inputs.calcByInner);
    data.returnPeriod = f.session->state().AllData.A_重现期;
    data.province = f.inputs.province;
    data.city = f.inputs.city;
    data.defaultMaterial = f.inputs.pipeMaterial;
    // A new file each time: replacing one would fill the user's recycle bin.
    QFile::remove(target);
    const QString error = ExportCalcWorkbook(data, target);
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
