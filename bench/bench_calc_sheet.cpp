// The calculation sheet of the outdoor chain as PDF (layout, painting, font subsets, the text
// maps) for chains of 100 and 1000 segments computed on the shipped catalogue: pipes and open
// ditches mixed, every cell of the table filled.
#include "bench_chain.h"
#include "sheets/calc_sheet.h"
#include "sheets/render/calc_sheet_pdf.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

namespace {

using Fixture = BenchChain;

Fixture &fixture() {
  static Fixture f;
  return f;
}

// From the chain to the PDF's bytes, as 输出计算书(PDF) does it (the file write aside).
void BM_ChainSheetPdf(benchmark::State &state) {
  Fixture &f = fixture();
  DetailCalcState chain = f.chain(static_cast<int>(state.range(0)));
  if (!f.calculate(chain)) {
    state.SkipWithError("the chain did not compute");
    return;
  }
  const TitleBlock title{QStringLiteral("滨江新区道路工程"), QStringLiteral("雨水管网"),
                         QStringLiteral("张工"), QStringLiteral("李工"),
                         QStringLiteral("2026/12/17")};
  int pages = 0;
  for (auto _ : state) {
    const CalcSheet sheet = chainCalcSheet(title, chain, true);
    const QByteArray pdf = calcSheetPdf(sheet, &pages);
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
