// One intensity calculation as every keystroke runs it (database queries included), for the four
// ways a city finds its intensity: its selected formula, interval variables, interpolation and
// the direct table.
#include "catalogue/city_formula_list.h"
#include "catalogue/formula_database.h"
#include "engine/calc_fields.h"
#include "engine/storm_engine.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <sqlite3.h>

namespace {

const QString Province = QStringLiteral("测试省");

void exec(sqlite3 *db, const char *sql) {
  char *error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "bench catalogue: %s\n", error ? error : "?");
    std::abort();
  }
}

// A plain database with the tables and columns the engine's queries read.
QString writeCatalogue(const QString &path) {
  sqlite3 *db = nullptr;
  if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
    std::abort();
  exec(db,
       "CREATE TABLE storm (id TEXT, province TEXT, city TEXT, type INTEGER, a1 TEXT, c TEXT,"
       " a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT, title TEXT, condition TEXT,"
       " hide TEXT, prior REAL);"
       "CREATE TABLE autocity (city TEXT, province TEXT, deleted TEXT, calc_type INTEGER,"
       " autocityid INTEGER);"
       "CREATE TABLE substorm (autocityid INTEGER, repeatyear INTEGER, stormtime INTEGER,"
       " type INTEGER, storm REAL);"
       "BEGIN;"
       // The selected formula.
       "INSERT INTO storm VALUES ('1', '测试省', '普通市', 4369, '2011', '0.811', '', '8',"
       " '0.711', '全市', '出处', '总公式', '', NULL, 1);"
       // Interval variables: A, b and n depend on ln(P − p).
       "INSERT INTO storm VALUES ('2', '测试省', '区间市', 290, '(56.414+21.398LN(P-0.509))',"
       " '0', '0', '(24.898+4.496LN(P-0.836))', '(0.934-0.004LN(P-0.099))', '全市', '出处',"
       " '总公式', '', NULL, 2);"
       // One formula per return period; P = 7 lies between 5 and 10.
       "INSERT INTO storm VALUES ('3', '测试省', '插值市', 4369, '1000', '0.5', '0', '10', '0.70',"
       " '全市', '出处', 'P=2', 'P=2', NULL, 3);"
       "INSERT INTO storm VALUES ('4', '测试省', '插值市', 4369, '1150', '0.6', '0', '11', '0.73',"
       " '全市', '出处', 'P=3', 'P=3', NULL, 4);"
       "INSERT INTO storm VALUES ('5', '测试省', '插值市', 4369, '1300', '0.7', '0', '12', '0.76',"
       " '全市', '出处', 'P=5', 'P=5', NULL, 5);"
       "INSERT INTO storm VALUES ('6', '测试省', '插值市', 4369, '1800', '0.8', '0', '15', '0.80',"
       " '全市', '出处', 'P=10', 'P=10', NULL, 6);"
       "INSERT INTO autocity VALUES ('插值市', '测试省', NULL, 1, 1);"
       // The direct table, with a formula behind it.
       "INSERT INTO storm VALUES ('7', '测试省', '查表市', 4369, '2011', '0.811', '', '8',"
       " '0.711', '全市', '出处', '总公式', '', NULL, 7);"
       "INSERT INTO autocity VALUES ('查表市', '测试省', NULL, 3, 2);");
  sqlite3_stmt *insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO substorm VALUES (2, ?1, ?2, 16, ?3)", -1, &insert, nullptr);
  for (int p : {1, 2, 3, 5, 10, 20, 50, 100})
    for (int t = 5; t <= 180; t += 5) {
      sqlite3_bind_int(insert, 1, p);
      sqlite3_bind_int(insert, 2, t);
      sqlite3_bind_double(insert, 3, 3000.0 / (t + 8) * (1 + 0.8 * p / 10.0));
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
  sqlite3_finalize(insert);
  exec(db, "CREATE INDEX substorm_key ON substorm (autocityid, repeatyear, stormtime);COMMIT;");
  sqlite3_close(db);
  return path;
}

struct Setup {
  QTemporaryDir dir;
  FormulaDatabase db;
  StormCalcState state;
  std::unique_ptr<StormEngine> engine;
  CalcInputs inputs;

  Setup(const QString &city, const QString &p, const QString &t) {
    db.open(writeCatalogue(dir.filePath(QStringLiteral("storm.db"))), QByteArray());
    // Average width of a character of the window's font.
    engine = std::make_unique<StormEngine>(state, db,
                                           [](const QString &s) { return int(s.size()) * 8; });
    BuildCityFormulaList(state.FormulaList, db, QStringList(), Province, city, false);
    // The window's design texts, with the return period and the duration of the case.
    inputs = designInputs();
    inputs.EditRepeatYear = p;
    inputs.EditStormTime = t;
    inputs.pipeMaterial = QStringLiteral("铸铁管");
    inputs.province = Province;
    inputs.city = city;
  }
};

void runCity(benchmark::State &st, const char *city, const char *p, const char *t) {
  Setup s(QString::fromUtf8(city), QString::fromUtf8(p), QString::fromUtf8(t));
  const CalcOutcome first = s.engine->MyCalcFuncMain(s.inputs);
  if (first.status != CalcOutcome::Status::Finished || !first.intensityComputed) {
    st.SkipWithError(qPrintable(first.messageText));
    return;
  }
  for (auto _ : st) {
    CalcOutcome out = s.engine->MyCalcFuncMain(s.inputs);
    benchmark::DoNotOptimize(out);
  }
  st.counters["q"] = s.state.AllData.A_暴雨强度_LSha;
}

void BM_PlainCity(benchmark::State &st) {
  runCity(st, "普通市", "5", "5");
}
void BM_IntervalVariableCity(benchmark::State &st) {
  runCity(st, "区间市", "5", "10");
}
void BM_InterpolationCity(benchmark::State &st) {
  runCity(st, "插值市", "7", "10");
}
// Above the last return period: the made formula is checked before it is used.
void BM_ExtrapolationCity(benchmark::State &st) {
  runCity(st, "插值市", "20", "10");
}
void BM_TableCity(benchmark::State &st) {
  runCity(st, "查表市", "2.9", "10.5");
}

} // namespace

BENCHMARK(BM_PlainCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntervalVariableCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InterpolationCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtrapolationCity)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TableCity)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
