// What the temporary database costs at every start: writing the packaged database into a locked
// file of our own (against a plain QTemporaryFile, as a reference), and clearing leftovers in a
// temporary folder that holds many files of others.
#include "catalogue/database_file.h"
#include "catalogue/temporary_database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <benchmark/benchmark.h>

namespace {

void BM_TemporaryDatabaseFile(benchmark::State &state) {
  const QByteArray bytes = DatabaseFile::packagedDatabase();
  QTemporaryDir dir;
  for (auto _ : state) {
    TemporaryDatabaseFile file(bytes, dir.path());
    benchmark::DoNotOptimize(file.path());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_TemporaryDatabaseFile);

void BM_PlainTemporaryFileReference(benchmark::State &state) {
  const QByteArray bytes = DatabaseFile::packagedDatabase();
  QTemporaryDir dir;
  for (auto _ : state) {
    QTemporaryFile file(dir.path() + QStringLiteral("/tmpXXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
      state.SkipWithError("cannot write");
    benchmark::DoNotOptimize(file.fileName());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PlainTemporaryFileReference);

// A folder of `range(0)` files of others, one in ten with a name close to ours.
void BM_RemoveLeftovers(benchmark::State &state) {
  QTemporaryDir dir;
  for (int i = 0; i < state.range(0); ++i) {
    const QString name = i % 10 == 0 ? QStringLiteral("linsuan-db-%1.old").arg(i)
                                     : QStringLiteral("tmp%1").arg(i, 6, 10, QLatin1Char('0'));
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
      state.SkipWithError("cannot prepare the folder");
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(TemporaryDatabaseFile::removeLeftovers(dir.path()));
}
BENCHMARK(BM_RemoveLeftovers)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
