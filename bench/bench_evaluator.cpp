// The evaluator against muparser: parse and evaluate one text, as every keystroke does.
#include "evaluator/formula_evaluator.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

namespace {

const QString sample = QStringLiteral("2011*(1+0.811*(10g5))/(5+8)^(0.711)");
const char *sampleMu = "2011*(1+0.811*log10(5))/(5+8)^0.711";

// An interval-variable formula (A, b and n depending on ln(P − p)).
const QString interval = QStringLiteral(
    "167*(56.414+21.398*(eg(5-0.509)))/(5+24.898+4.496*(eg(5-0.836)))^(0.934-0.004*(eg(5-0.099)))");
const char *intervalMu =
    "167*(56.414+21.398*ln(5-0.509))/(5+24.898+4.496*ln(5-0.836))^(0.934-0.004*ln(5-0.099))";

void BM_Ours_Sample(benchmark::State &state) {
  for (auto _ : state) {
    TFormula f;
    benchmark::DoNotOptimize(f.Calc(sample));
  }
}
void BM_MuParser_Sample(benchmark::State &state) {
  for (auto _ : state) {
    mu::Parser p;
    p.SetExpr(sampleMu);
    benchmark::DoNotOptimize(p.Eval());
  }
}
void BM_Ours_Interval(benchmark::State &state) {
  for (auto _ : state) {
    TFormula f;
    benchmark::DoNotOptimize(f.Calc(interval));
  }
}
void BM_MuParser_Interval(benchmark::State &state) {
  for (auto _ : state) {
    mu::Parser p;
    p.SetExpr(intervalMu);
    benchmark::DoNotOptimize(p.Eval());
  }
}

// muparser with its parser object kept: only the parse of the new text and the evaluation count.
void BM_MuParserReused_Sample(benchmark::State &state) {
  mu::Parser p;
  for (auto _ : state) {
    p.SetExpr(sampleMu);
    benchmark::DoNotOptimize(p.Eval());
  }
}
void BM_MuParserReused_Interval(benchmark::State &state) {
  mu::Parser p;
  for (auto _ : state) {
    p.SetExpr(intervalMu);
    benchmark::DoNotOptimize(p.Eval());
  }
}

} // namespace

BENCHMARK(BM_MuParserReused_Sample);
BENCHMARK(BM_MuParserReused_Interval);
BENCHMARK(BM_Ours_Sample);
BENCHMARK(BM_MuParser_Sample);
BENCHMARK(BM_Ours_Interval);
BENCHMARK(BM_MuParser_Interval);
BENCHMARK_MAIN();
