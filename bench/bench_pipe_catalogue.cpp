// The pipe catalogue over a large custom pipe file (10,000 sections): reading the file with the
// merge of its names into the material list, and one record lookup as every pipe search of a
// recalculation makes it, for a custom material and for a table material.
#include "build_settings.h"
#include "catalogue/database_file.h"
#include "catalogue/formula_database.h"
#include "catalogue/temporary_database.h"
#include "hydraulics/custom_pipe_file.h"
#include "hydraulics/pipe_catalogue.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QByteArray customPipeFile(int sections) {
  QString text;
  for (int i = 0; i < sections; ++i)
    text += QStringLiteral("[自定义管材%1]\r\nDiamter=110|160|200|250|315|400|500|630\r\n"
                           "InnerDiamter=103.6|152|190.2|237.6|299.6|380.4|475.4|599.2\r\n"
                           "Prefix=dn\r\nCrudeRadio=0.009\r\nPipeType=塑料管\r\n")
                .arg(i, 5, 10, QLatin1Char('0'));
  QStringEncoder gb("GB18030");
  return gb(text);
}

struct Fixture {
  QTemporaryDir dir;
  QString customFile;
  TemporaryDatabaseFile dbCopy{DatabaseFile::packagedDatabase()};
  QString dbFile;
  FormulaDatabase db;

  explicit Fixture(int sections) {
    customFile = customPipeFilePath(dir.path() + u'/');
    QFile f(customFile);
    if (f.open(QIODevice::WriteOnly))
      f.write(customPipeFile(sections));
    f.close();
    dbFile = dbCopy.path();
    db.open(dbFile, QByteArray(BuildSettings::DatabasePassword));
  }
  ~Fixture() { db.close(); }
};

// What start-up does once: the table, the file, the merged list.
void BM_LoadAndMergeNames(benchmark::State &state) {
  Fixture fx(int(state.range(0)));
  for (auto _ : state) {
    PipeCatalogue pipes(fx.db, fx.customFile);
    const QStringList names = pipes.pipeNames();
    benchmark::DoNotOptimize(names.size());
  }
}
BENCHMARK(BM_LoadAndMergeNames)->Arg(10000)->Arg(80000)->Unit(benchmark::kMillisecond);

// What each pipe search of a recalculation does: the file's time stamp is checked, not reread.
void BM_GetPipeRecordCustom(benchmark::State &state) {
  Fixture fx(int(state.range(0)));
  PipeCatalogue pipes(fx.db, fx.customFile);
  const QString name = QStringLiteral("自定义管材05000");
  for (auto _ : state) {
    const PipeRecord r = pipes.GetPipeRecord(name);
    benchmark::DoNotOptimize(r.roughness);
  }
}
BENCHMARK(BM_GetPipeRecordCustom)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_GetPipeRecordTable(benchmark::State &state) {
  Fixture fx(int(state.range(0)));
  PipeCatalogue pipes(fx.db, fx.customFile);
  const QString name = fx.db.pipes().front().pipeName;
  for (auto _ : state) {
    const PipeRecord r = pipes.GetPipeRecord(name);
    benchmark::DoNotOptimize(r.roughness);
  }
}
BENCHMARK(BM_GetPipeRecordTable)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
