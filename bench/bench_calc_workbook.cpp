// The calculation workbook of a calculated outdoor chain of 10, 100 and 1000 segments (pipes and
// open ditches mixed, on the shipped catalogue): unpacking the template, making each segment's
// texts from the chain and writing them into the strings and rows, deflating them on the way,
// packing and putting the file in place.
#include "bench_chain.h"
#include "chain/calc_workbook.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using Fixture = BenchChain;

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_ExportWorkbook(benchmark::State &state) {
  Fixture &f = fixture();
  DetailCalcState chain = f.chain(static_cast<int>(state.range(0)));
  const CalcInputs in = f.inputs();
  if (!f.calculate(chain)) {
    state.SkipWithError("the calculation did not finish");
    return;
  }
  CalcWorkbookData data = calcWorkbookDataOf(chain, false, sessionPipeTypes(*f.session));
  data.defaultMaterial = in.pipeMaterial;
  QTemporaryDir out;
  // A new name each time: replacing a file would send the old one to the user's trash.
  int run = 0;
  for (auto _ : state) {
    const QString target = out.filePath(QStringLiteral("book%1.xlsx").arg(run++));
    const QString error = exportCalcWorkbook(data, target);
    if (!error.isEmpty()) {
      state.SkipWithError(qPrintable(error));
      break;
    }
  }
  state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(BM_ExportWorkbook)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_MAIN();
