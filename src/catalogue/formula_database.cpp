#include "catalogue/formula_database.h"

#include "common/app_error.h"
#include "common/number_format.h"

#include <cmath>
#include <sqlite3.h>

// A prepared statement that is reset before every use.
class FormulaDatabase::Statement {
public:
  Statement(sqlite3 *db, const char *sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
      throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
  }
  ~Statement() { sqlite3_finalize(m_stmt); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  Statement &reset() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_next = 1;
    return *this;
  }
  Statement &bind(const QString &value) {
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, m_next++, utf8.constData(), static_cast<int>(utf8.size()),
                            SQLITE_TRANSIENT));
    return *this;
  }
  Statement &bind(qint64 value) {
    check(sqlite3_bind_int64(m_stmt, m_next++, value));
    return *this;
  }
  Statement &bind(double value) {
    check(sqlite3_bind_double(m_stmt, m_next++, value));
    return *this;
  }
  // Steps to the next row; false at the end.
  bool isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
  bool next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
      return true;
    if (rc == SQLITE_DONE)
      return false;
    throw AppError(QString::fromUtf8(sqlite3_errmsg(m_db)));
  }
  QString text(int col) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
  }
  qint64 integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
  double real(int col) const { return sqlite3_column_double(m_stmt, col); }

private:
  void check(int rc) const {
    if (rc != SQLITE_OK)
      throw AppError(QString::fromUtf8(sqlite3_errmsg(m_db)));
  }
  sqlite3 *m_db;
  sqlite3_stmt *m_stmt = nullptr;
  int m_next = 1;
};

FormulaDatabase::FormulaDatabase() = default;

FormulaDatabase::~FormulaDatabase() {
  close();
}

void FormulaDatabase::fail(const QString &what) const {
  throw AppError(m_db ? what + QString::fromUtf8(sqlite3_errmsg(m_db)) : what);
}

void FormulaDatabase::open(const QString &path, const QByteArray &key) {
  close();
  sqlite3 *db = nullptr;
  const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
  m_db = db;
  if (rc != SQLITE_OK) {
    const QString message =
        db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
    close();
    throw AppError(message);
  }
  // The key must come before anything reads a page. An empty key opens a plain file (the small
  // catalogues the tests build).
  if (!key.isEmpty() &&
      sqlite3_key(m_db, key.constData(), static_cast<int>(key.size())) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    close();
    throw AppError(message);
  }
  const char *settings = "PRAGMA cache_size = 100000;"
                         "PRAGMA temp_store = MEMORY;"
                         "PRAGMA locking_mode = EXCLUSIVE;"
                         "SELECT count(*) FROM sqlite_master;";
  char *error = nullptr;
  if (sqlite3_exec(m_db, settings, nullptr, nullptr, &error) != SQLITE_OK) {
    // A wrong password or a damaged file shows here: "file is not a database".
    const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
    sqlite3_free(error);
    close();
    throw AppError(message);
  }
}

void FormulaDatabase::close() {
  for (auto &s : m_statements)
    s.reset();
  if (m_db) {
    sqlite3_close_v2(m_db);
    m_db = nullptr;
  }
}

FormulaDatabase::Statement &FormulaDatabase::statement(int index, const char *sql) {
  if (!m_db)
    throw AppError(QStringLiteral("数据库未打开"));
  auto &slot = m_statements[index];
  if (!slot)
    slot = std::make_unique<Statement>(m_db, sql);
  return slot->reset();
}

QStringList FormulaDatabase::options() {
  Statement &q = statement(0, "SELECT value FROM options ORDER BY rowid");
  QStringList values;
  while (q.next())
    values.append(q.text(0));
  return values;
}

qint64 FormulaDatabase::stormCount() {
  Statement &q = statement(1, "SELECT count(*) FROM storm");
  return q.next() ? q.integer(0) : 0;
}

QStringList FormulaDatabase::visibleProvinces() {
  // In the order of each province's first visible row. Grouped rather than DISTINCT, so that the
  // order says which row counts, and so that the place index alone answers it.
  Statement &q = statement(2, "SELECT province FROM storm WHERE hide IS NULL OR hide = '' "
                              "GROUP BY province ORDER BY min(rowid)");
  QStringList values;
  while (q.next())
    values.append(q.text(0));
  return values;
}

QList<QPair<QString, QString>> FormulaDatabase::visibleCities(const QString &province) {
  Statement &q = statement(3, "SELECT city, id FROM storm WHERE province = ?1 AND "
                              "(hide IS NULL OR hide = '') GROUP BY city, id ORDER BY min(rowid)");
  q.bind(province);
  QList<QPair<QString, QString>> values;
  while (q.next())
    values.append({q.text(0), q.text(1)});
  return values;
}

QList<StormRow> FormulaDatabase::cityFormulas(const QString &city, const QString &province) {
  Statement &q =
      statement(4, "SELECT id, province, city, type, a1, c, a1c, b, n, area, source, "
                   "title, condition, hide, prior, p_min, p_max, t_min, t_max, range_basis "
                   "FROM storm WHERE city = ?1 AND "
                   "province = ?2 AND (hide IS NULL OR hide = '') ORDER BY prior");
  q.bind(city).bind(province);
  QList<StormRow> rows;
  while (q.next()) {
    StormRow r;
    r.id = q.text(0);
    r.province = q.text(1);
    r.city = q.text(2);
    r.type = static_cast<int>(q.integer(3));
    r.a1 = q.text(4);
    r.c = q.text(5);
    r.a1c = q.text(6);
    r.b = q.text(7);
    r.n = q.text(8);
    r.area = q.text(9);
    r.source = q.text(10);
    r.title = q.text(11);
    r.condition = q.text(12);
    r.hide = q.text(13);
    r.prior = q.real(14);
    // All four bounds or none: the catalogue build checks that they go together.
    if (!q.isNull(15) && !q.isNull(16) && !q.isNull(17) && !q.isNull(18)) {
      r.range.pMin = q.real(15);
      r.range.pMax = q.real(16);
      r.range.tMin = q.real(17);
      r.range.tMax = q.real(18);
      r.range.isDefault = q.text(19) == QLatin1String("default");
    }
    rows.append(r);
  }
  return rows;
}

std::optional<AutoCityRow> FormulaDatabase::autoCity(const QString &city, const QString &province) {
  Statement &q = statement(5, "SELECT city, province, calc_type, autocityid FROM autocity WHERE "
                              "city = ?1 AND province = ?2 AND (deleted IS NULL OR deleted = '')");
  q.bind(city).bind(province);
  if (!q.next())
    return std::nullopt;
  AutoCityRow r;
  r.city = q.text(0);
  r.province = q.text(1);
  r.calcType = static_cast<int>(q.integer(2));
  r.autocityId = static_cast<int>(q.integer(3));
  return r;
}

std::optional<SubStormRow> FormulaDatabase::subStorm(int autocityId, int repeatYear,
                                                     int stormTime) {
  Statement &q = statement(6, "SELECT autocityid, repeatyear, stormtime, type, storm FROM substorm "
                              "WHERE autocityid = ?1 AND repeatyear = ?2 AND stormtime = ?3");
  q.bind(qint64(autocityId)).bind(qint64(repeatYear)).bind(qint64(stormTime));
  if (!q.next())
    return std::nullopt;
  SubStormRow r;
  r.autocityId = static_cast<int>(q.integer(0));
  r.repeatYear = static_cast<int>(q.integer(1));
  r.stormTime = static_cast<int>(q.integer(2));
  r.type = static_cast<int>(q.integer(3));
  r.storm = q.real(4);
  return r;
}

namespace {
constexpr const char *pipeColumns =
    "SELECT PipeName, PipeType, Diamter, InnerDiamter, Prefix, CrudeRadio FROM pipe";
}

QList<PipeRow> FormulaDatabase::pipes() {
  Statement &q = statement(7, "SELECT PipeName, PipeType, Diamter, InnerDiamter, Prefix, "
                              "CrudeRadio FROM pipe ORDER BY rowid");
  QList<PipeRow> rows;
  while (q.next())
    rows.append({q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.real(5)});
  return rows;
}

std::optional<PipeRow> FormulaDatabase::pipe(const QString &name) {
  static const QByteArray sql = QByteArray(pipeColumns) + " WHERE PipeName = ?1 ORDER BY rowid";
  Statement &q = statement(8, sql.constData());
  q.bind(name);
  if (!q.next())
    return std::nullopt;
  return PipeRow{q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.real(5)};
}

std::optional<StandpipeRow> FormulaDatabase::standpipe(const QString &pipeType, double flow) {
  Statement &q = statement(9, "SELECT pipename, flow, diameter, pre FROM Table_G WHERE "
                              "pipename = ?1 AND flow >= ?2 ORDER BY flow");
  // Rounded on the decimal digits: 12.345 L/s looks for at least 12.35.
  q.bind(pipeType).bind(roundSignificant(2, 0, flow));
  if (!q.next())
    return std::nullopt;
  return StandpipeRow{q.text(0), q.real(1), q.text(2), q.text(3)};
}
