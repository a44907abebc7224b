// The start-up path of the window up to its first result, in one process: write the packaged
// database to its temporary file, open it, load the province list, the first province's cities
// and the first city's formulas, the material list, and run the first calculation (type 1 with
// its defaults); then close and remove the file, as every start and every linsuan-cli command does.
//
// Each path runs once with the raw key the build derived (what the program does) and once with
// the password, whose key derivation SQLCipher repeats at every open; the open alone shows the
// difference without the rest. The last benchmark is the work of the pickers once the database is
// open.
#include "build_settings.h"
#include "catalogue/city_formula_list.h"
#include "catalogue/database_file.h"
#include "engine/calc_fields.h"
#include "session/calc_session.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int width(const QString &text) {
  return int(text.size()) * 7;
}

enum class Key { Raw, Password };

QByteArray keyOf(Key key) {
  return key == Key::Raw ? DatabaseFile::packagedDatabaseKey()
                         : QByteArray(BuildSettings::DatabasePassword);
}

CalcSession::Sources sourcesOf(const QString &exeFolder, Key key) {
  CalcSession::Sources sources;
  sources.exeFolder = exeFolder;
  sources.key = keyOf(key);
  sources.measure = width;
  return sources;
}

void BM_StartupToFirstResult(benchmark::State &state, Key key) {
  // The folder beside the executable, without custom files, as on a first start.
  QTemporaryDir exeFolder;
  for (auto _ : state) {
    CalcSession session(sourcesOf(exeFolder.path(), key));
    if (session.open().outcome != DatabaseFile::OpenResult::Opened) {
      state.SkipWithError("the packaged database did not open");
      break;
    }
    session.loadCustomFormulas();
    const QStringList provinces = session.provinces();
    const QStringList cities = session.cities(provinces.value(0));
    session.listCity(provinces.value(0), cities.value(0), false);
    const QStringList pipeNames = session.pipes().pipeNames();
    CalcInputs in = defaultInputs(CalcType::RoofSingle);
    in.pipeMaterial = pipeNames.value(defaultMaterialPosition(CalcType::RoofSingle) - 1);
    in.calcByInner = true;
    in.province = provinces.value(0);
    in.city = cities.value(0);
    const CalcOutcome outcome = session.calculate(in);
    if (outcome.status != CalcOutcome::Status::Finished || !outcome.intensityComputed) {
      state.SkipWithError("the first calculation gave no intensity");
      break;
    }
    benchmark::DoNotOptimize(outcome.memoText.size());
  }
}

// Writing the temporary file, opening it (version and counts) and removing it again.
void BM_OpenDatabase(benchmark::State &state, Key key) {
  QTemporaryDir exeFolder;
  for (auto _ : state) {
    CalcSession session(sourcesOf(exeFolder.path(), key));
    if (session.open().outcome != DatabaseFile::OpenResult::Opened) {
      state.SkipWithError("the packaged database did not open");
      break;
    }
  }
}

// A city change on the open connection: the city list of the province and the city's formula
// list. Its queries are prepared at their first use and reused by every later change.
void BM_CityChangeOnOpenDatabase(benchmark::State &state) {
  QTemporaryDir exeFolder;
  CalcSession session(sourcesOf(exeFolder.path(), Key::Raw));
  session.openOrThrow();
  const QString province = QStringLiteral("广东");
  for (auto _ : state) {
    const QStringList cities = session.cities(province);
    for (const QString &city : cities)
      session.listCity(province, city, false);
    benchmark::DoNotOptimize(session.state().FormulaList.entries.size());
    state.counters["cities"] = double(cities.size());
  }
}

} // namespace

BENCHMARK_CAPTURE(BM_StartupToFirstResult, raw_key, Key::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstResult, password, Key::Password)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDatabase, raw_key, Key::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDatabase, password, Key::Password)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityChangeOnOpenDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
