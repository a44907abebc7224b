// The calculation workbook of a calculated outdoor chain of 10, 100 and 1000 segments (pipes and
// open ditches mixed, on the shipped catalogue): unpacking the template, filling the strings and
// rows, packing with deflate and putting the file in place.
#include "detail/calc_workbook.h"
#include "detail/detail_network.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"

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

  CalcInputs inputs() const {
    CalcInputs in = defaultInputs(CalcType::OutdoorDetail);
    in.pipeMaterial = pipe;
    in.province = QStringLiteral("北京");
    in.city = QStringLiteral("北京");
    in.EditStormTime = QStringLiteral("10");
    in.EditHengGuanPoDu = QStringLiteral("5");
    return in;
  }

  // Every third segment an open rectangular ditch, the others pipes.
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
    return s;
  }
};

Fixture &fixture() {
  static Fixture f;
  return f;
}

void BM_ExportWorkbook(benchmark::State &state) {
  Fixture &f = fixture();
  DetailCalcState chain = f.chain(static_cast<int>(state.range(0)));
  const CalcInputs in = f.inputs();
  f.session->state().AllData.A_是复算 = false;
  if (CalcDetailNetwork(*f.session, chain, in).status != DetailNetworkOutcome::Status::Finished) {
    state.SkipWithError("the calculation did not finish");
    return;
  }
  CalcWorkbookData data;
  data.gridRows = CalcWorkbookGridRows(chain, false);
  data.returnPeriod = f.session->state().AllData.A_重现期;
  if (const TFormulaObject *formula = f.session->state().CurrentFormula)
    data.formulaText = formula->A_显示公式;
  data.province = in.province;
  data.city = in.city;
  data.defaultMaterial = in.pipeMaterial;
  QTemporaryDir out;
  // A new name each time: replacing a file would send the old one to the user's trash.
  int run = 0;
  for (auto _ : state) {
    const QString target = out.filePath(QStringLiteral("book%1.xlsx").arg(run++));
    const QString error = ExportCalcWorkbook(data, target);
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
