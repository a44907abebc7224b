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
#include "catalogue/custom_formula_file.h"
#include "catalogue/formula_database.h"
#include "designflow/design_flow.h"
#include "engine/storm_calc_state.h"
#include "hydraulics/ditch_hydraulics.h"
#include "hydraulics/pipe_catalogue.h"
#include "shell/app_startup.h"
#include "shell/calc_type_defaults.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

int width(const QString &text) { return int(text.size()) * 7; }

enum class Key { Raw, Password };

QByteArray keyOf(Key key) {
  return key == Key::Raw ? AppStartup::packagedDatabaseKey()
                         : QByteArray(BuildSettings::DatabasePassword);
}

// The inputs of the window after the first calculation type is set up.
CalcInputs firstInputs(const QStringList &pipeNames, const QString &province, const QString &city) {
  const CalcTypeDefaults d = DefaultsForCalcType(CalcType::RoofSingle);
  CalcInputs in;
  in.calcType = CalcType::RoofSingle;
  in.EditRepeatYear = d.repeatYear;
  in.EditStormTime = d.stormTime;
  in.EditFlowK = d.flowK;
  in.EditFlowArea = DesignTexts::FlowArea;
  in.EditRunoffCoefficient = d.runoffCoefficient;
  in.EditPipeNum = d.pipeNum;
  in.EditHengGuanPoDu = d.slope;
  in.EditXuanDiaoGuanPoDu = d.suspendedSlope;
  in.EditGouKuan = DesignTexts::DitchWidth;
  in.EditGouCuCaoXiShu = DesignTexts::DitchRoughness;
  in.EditBianPoXiShu = DesignTexts::SideSlope;
  in.btn_StormTimeCaption = StormTimeCaption(CalcType::RoofSingle);
  in.pipeMaterial = pipeNames.value(d.materialPosition - 1);
  in.btn_HengGuanPoDuCaption = SlopeCaption(CalcType::RoofSingle, IsDitch(in.pipeMaterial));
  in.calcByInner = true;
  in.province = province;
  in.city = city;
  return in;
}

void BM_StartupToFirstResult(benchmark::State &state, Key key) {
  // The folder beside the executable, without custom files, as on a first start.
  QTemporaryDir exeFolder;
  const QString exe = exeFolder.path() + u'/';
  const QByteArray databaseKey = keyOf(key);
  const QString version = QString::fromUtf8(BuildSettings::DatabaseVersion);
  for (auto _ : state) {
    const QString file = AppStartup::writeDatabaseTempFile(AppStartup::packagedDatabase());
    FormulaDatabase db;
    if (AppStartup::OpenFormulaDatabase(db, file, databaseKey, version).outcome !=
        AppStartup::OpenResult::Opened) {
      state.SkipWithError("the packaged database did not open");
      break;
    }
    CustomFormulaList custom;
    LoadCustomFormulaList(AppStartup::customFormulaFileName(exe), custom);
    const QStringList provinces = BuildProvinceList(db, custom.lines);
    const QStringList cities = BuildCityList(db, custom.lines, provinces.value(0));
    StormCalcState calc;
    BuildCityFormulaList(calc.FormulaList, db, custom.lines, provinces.value(0), cities.value(0),
                         false);
    PipeCatalogue pipes(db, AppStartup::customPipeFileName(exe));
    const QStringList pipeNames = pipes.pipeNames();
    {
      const DesignFlowContext context{db, pipes, width};
      StormEngine engine(calc, db, width);
      InstallDesignFlow(engine, context);
      const CalcOutcome outcome =
          engine.MyCalcFuncMain(firstInputs(pipeNames, provinces.value(0), cities.value(0)));
      if (outcome.status != CalcOutcome::Status::Finished || !outcome.intensityComputed) {
        state.SkipWithError("the first calculation gave no intensity");
        break;
      }
      benchmark::DoNotOptimize(outcome.memoText.size());
    }
    db.close();
    AppStartup::removeDatabaseTempFile(file);
  }
}

// Writing the temporary file, opening it (version and counts) and removing it again.
void BM_OpenDatabase(benchmark::State &state, Key key) {
  const QByteArray databaseKey = keyOf(key);
  const QString version = QString::fromUtf8(BuildSettings::DatabaseVersion);
  for (auto _ : state) {
    const QString file = AppStartup::writeDatabaseTempFile(AppStartup::packagedDatabase());
    FormulaDatabase db;
    if (AppStartup::OpenFormulaDatabase(db, file, databaseKey, version).outcome !=
        AppStartup::OpenResult::Opened) {
      state.SkipWithError("the packaged database did not open");
      break;
    }
    db.close();
    AppStartup::removeDatabaseTempFile(file);
  }
}

// A city change on the open connection: the city list of the province and the city's formula
// list. Its queries are prepared at their first use and reused by every later change.
void BM_CityChangeOnOpenDatabase(benchmark::State &state) {
  const QString file = AppStartup::writeDatabaseTempFile(AppStartup::packagedDatabase());
  FormulaDatabase db;
  db.open(file, AppStartup::packagedDatabaseKey());
  const QString province = QStringLiteral("广东");
  StormCalcState calc;
  for (auto _ : state) {
    const QStringList cities = BuildCityList(db, {}, province);
    for (const QString &city : cities)
      BuildCityFormulaList(calc.FormulaList, db, {}, province, city, false);
    benchmark::DoNotOptimize(calc.FormulaList.entries.size());
    state.counters["cities"] = double(cities.size());
  }
  db.close();
  AppStartup::removeDatabaseTempFile(file);
}

} // namespace

BENCHMARK_CAPTURE(BM_StartupToFirstResult, raw_key, Key::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartupToFirstResult, password, Key::Password)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDatabase, raw_key, Key::Raw)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenDatabase, password, Key::Password)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CityChangeOnOpenDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
