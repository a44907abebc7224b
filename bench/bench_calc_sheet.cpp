// The calculation sheet of the outdoor chain as PDF (layout, painting, font subsets, the text
// maps) for chains of 100 and 1000 segments computed on the shipped catalogue: pipes and open
// ditches mixed, every cell of the table filled.
#include "detail/detail_network.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"
#include "sheets/calc_sheet.h"
#include "sheets/render/calc_sheet_pdf.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

int width(const QString &text) {
  return int(text.size()) * 7;
}

struct Fixture {
  QTemporaryDir dir; // the executable's folder, without custom files
  std::unique_ptr<CalcSession> session;
  QString pipe;

  Fixture() {
    CalcSession::Sources sources;
    sources.exeFolder = dir.path();
    sources.measure = width;
    session = std::make_unique<CalcSession>(sources);
    session->openOrThrow();
    pipe = session->database().pipes().value(0).pipeName;
    session->listCity(QStringLiteral("北京"), QStringLiteral("北京"), false);
  }

  // Every third segment an open rectangular ditch, the others pipes, computed by 初算.
  DetailCalcState chain(int n) const {
    DetailCalcState s;
    for (int k = 0; k < n; ++k) {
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
      s.DetailCalcList.push_back(d);
    }
    CalcInputs in = defaultInputs(CalcType::OutdoorDetail);
    in.pipeMaterial = pipe;
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    in.EditStormTime = QStringLiteral("10");
    in.EditHengGuanPoDu = QStringLiteral("5");
    session->state().AllData.A_是复算 = false;
    if (CalcDetailNetwork(*session, s, in).status != DetailNetworkOutcome::Status::Finished)
      s.DetailCalcList.clear();
    return s;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

// From the chain to the PDF's bytes, as 输出计算书(PDF) does it (the file write aside).
void BM_ChainSheetPdf(benchmark::State &state) {
  Fixture &f = fixture();
  const DetailCalcState chain = f.chain(static_cast<int>(state.range(0)));
  if (chain.DetailCalcList.empty()) {
    state.SkipWithError("the chain did not compute");
    return;
  }
  const TitleBlock title{QStringLiteral("滨江新区道路工程"), QStringLiteral("雨水管网"),
                         QStringLiteral("张工"), QStringLiteral("李工"),
                         QStringLiteral("2026/12/17")};
  int pages = 0;
  for (auto _ : state) {
    const CalcSheet sheet =
        ChainCalcSheet(title, SheetFormulaLines(f.session->state(), false), chain, true);
    const QByteArray pdf = CalcSheetPdf(sheet, &pages);
    benchmark::DoNotOptimize(pdf.size());
  }
  state.counters["pages"] = pages;
}

} // namespace

BENCHMARK(BM_ChainSheetPdf)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // Fonts need a GUI application; no screen is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
