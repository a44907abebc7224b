// The longitudinal profile drawing of a 1,000-segment chain (30 km, DN300 to DN1500, ground
// rolling about 1.5 m above the crowns, a drop manhole every 25th node): its layout at 1:1000 /
// 1:100 (many sheets) and at the scales chosen, and the PDF, DXF and SVG bytes made from it (the
// file write aside). Goal: PDF and DXF of 1,000 segments each within 1 s.
#include "chain/profile_dxf.h"
#include "chain/profile_layout.h"
#include "chain/profile_svg.h"
#include "sheets/render/profile_pdf.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

ChainProfile longChain(int count) {
  ChainProfile p;
  p.title = QStringLiteral("基准干管");
  const int sizes[] = {300, 400, 500, 600, 800, 1000, 1200, 1500};
  double station = 0;
  double invert = 50;
  double crown = invert + 0.3;
  for (int k = 0; k <= count; ++k) {
    ProfileNode n;
    n.name = QString::number(k + 1);
    n.station = station;
    p.nodes.push_back(n);
    if (k == count)
      break;
    ProfileSegment s;
    s.name = QStringLiteral("%1-%2").arg(k + 1).arg(k + 2);
    s.length = 20 + (k * 7) % 20;
    s.slope = 1.0 + (k % 5) * 0.5;
    const int dn = sizes[std::min(7, k * 8 / count)];
    s.sizeText = QStringLiteral("DN%1").arg(dn);
    s.height = dn / 1000.0;
    // Crown matching, with a drop every 25th node.
    s.invertStart = crown - s.height - (k % 25 == 24 ? 1.2 : 0);
    s.invertEnd = s.invertStart - s.slope / 1000 * s.length;
    s.crownStart = s.invertStart + s.height;
    s.crownEnd = s.invertEnd + s.height;
    p.segments.push_back(s);
    station += s.length;
    crown = s.crownEnd;
  }
  for (size_t k = 0; k < p.nodes.size(); ++k) {
    ProfileNode &n = p.nodes[k];
    // Ground about 1.5 m above the higher crown at the node, rolling.
    const double crownHere = k > 0 ? p.segments[k - 1].crownEnd : p.segments[k].crownStart;
    n.ground = crownHere + 1.5 + 0.5 * std::sin(double(k) * 0.37);
    if (k < p.segments.size()) {
      p.segments[k].burialStart = *n.ground - p.segments[k].invertStart;
      p.segments[k].coverStart = *n.ground - p.segments[k].crownStart;
    }
    if (k > 0) {
      ProfileSegment &before = p.segments[k - 1];
      n.invertIn = before.invertEnd;
      before.burialEnd = *n.ground - before.invertEnd;
      before.coverEnd = *n.ground - before.crownEnd;
    }
    if (k < p.segments.size())
      n.invertOut = p.segments[k].invertStart;
    if (n.invertIn && n.invertOut) {
      n.drop = *n.invertIn - *n.invertOut;
      n.dropManhole = n.drop > 1.0;
    }
  }
  return p;
}

const ChainProfile &chain() {
  static const ChainProfile p = longChain(1000);
  return p;
}

ProfileScales scalesOf(const benchmark::State &state) {
  return state.range(0) ? ProfileScales{1000, 100} : ProfileScales{};
}

void BM_ProfileLayout(benchmark::State &state) {
  size_t sheets = 0;
  for (auto _ : state) {
    const ProfileDrawing d = layoutProfile(chain(), scalesOf(state));
    sheets = d.pages.size();
    benchmark::DoNotOptimize(sheets);
  }
  state.counters["sheets"] = double(sheets);
}

// From the profile to the file's bytes, as the view's export and linsuan-cli --profile do it.
template <QByteArray (*Write)(const ProfileDrawing &)>
void BM_ProfileFile(benchmark::State &state) {
  qsizetype bytes = 0;
  for (auto _ : state) {
    const QByteArray out = Write(layoutProfile(chain(), scalesOf(state)));
    bytes = out.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = double(bytes);
}

} // namespace

// Arg 1: 1:1000 / 1:100 (the long chain on many sheets); 0: the scales chosen to fit.
BENCHMARK(BM_ProfileLayout)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFile<profilePdf>)
    ->Name("BM_ProfilePdf")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFile<profileDxf>)
    ->Name("BM_ProfileDxf")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileFile<profileSvg>)
    ->Name("BM_ProfileSvg")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  // The PDF's fonts need a GUI application; no screen is needed.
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
