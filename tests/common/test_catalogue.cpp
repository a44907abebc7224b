#include "test_catalogue.h"

#include "common/app_error.h"

#include <QFile>
#include <sqlite3.h>

namespace {

class Writer {
public:
  explicit Writer(const QString &path) {
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
      fail();
  }
  ~Writer() {
    sqlite3_finalize(m_stmt);
    sqlite3_close_v2(m_db);
  }
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;

  void key(const QByteArray &password) {
    if (sqlite3_key(m_db, password.constData(), static_cast<int>(password.size())) != SQLITE_OK)
      fail();
  }
  void exec(const char *sql) {
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
      const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(m_db));
      sqlite3_free(error);
      throw AppError(QStringLiteral("test catalogue: ") + message);
    }
  }
  Writer &prepare(const char *sql) {
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
      fail();
    return *this;
  }
  Writer &text(const QString &value) {
    int rc;
    if (value.isNull()) {
      rc = sqlite3_bind_null(m_stmt, m_next++);
    } else {
      const QByteArray utf8 = value.toUtf8();
      rc = sqlite3_bind_text(m_stmt, m_next++, utf8.constData(), static_cast<int>(utf8.size()),
                             SQLITE_TRANSIENT);
    }
    check(rc);
    return *this;
  }
  Writer &integer(qint64 value) {
    check(sqlite3_bind_int64(m_stmt, m_next++, value));
    return *this;
  }
  Writer &real(double value) {
    check(sqlite3_bind_double(m_stmt, m_next++, value));
    return *this;
  }
  void insert() {
    if (sqlite3_step(m_stmt) != SQLITE_DONE)
      fail();
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    m_next = 1;
  }

private:
  void check(int rc) {
    if (rc != SQLITE_OK)
      fail();
  }
  [[noreturn]] void fail() {
    throw AppError(QStringLiteral("test catalogue: ") +
                   QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "out of memory"));
  }

  sqlite3 *m_db = nullptr;
  sqlite3_stmt *m_stmt = nullptr;
  int m_next = 1;
};

} // namespace

StormRow TestCatalogue::storm(const QString &id, const QString &province, const QString &city,
                              int type, const QString &a1, const QString &c, const QString &a1c,
                              const QString &b, const QString &n, const QString &title,
                              const QString &condition, double prior) {
  StormRow r;
  r.id = id;
  r.province = province;
  r.city = city;
  r.type = type;
  r.a1 = a1;
  r.c = c;
  r.a1c = a1c;
  r.b = b;
  r.n = n;
  r.title = title;
  r.condition = condition;
  r.prior = prior >= 0 ? prior : id.toDouble();
  return r;
}

QString TestCatalogue::writeDatabase(const QString &path, const Catalogue &catalogue,
                                     const QByteArray &password) {
  if (QFile::exists(path) && !QFile::remove(path))
    throw AppError(QStringLiteral("test catalogue: cannot replace ") + path);
  {
    Writer w(path);
    if (!password.isEmpty())
      w.key(password);
    w.exec("CREATE TABLE options (name TEXT, value TEXT);"
           "CREATE TABLE storm (id TEXT, province TEXT, city TEXT, type INTEGER, a1 TEXT, c TEXT,"
           " a1c TEXT, b TEXT, n TEXT, area TEXT, source TEXT, title TEXT, condition TEXT,"
           " hide TEXT, prior REAL);"
           "CREATE TABLE autocity (city TEXT, province TEXT, deleted TEXT, calc_type INTEGER,"
           " autocityid INTEGER);"
           "CREATE TABLE substorm (autocityid INTEGER, repeatyear INTEGER, stormtime INTEGER,"
           " type INTEGER, storm REAL);"
           "CREATE TABLE pipe (PipeName TEXT, PipeType TEXT, Diamter TEXT, InnerDiamter TEXT,"
           " Prefix TEXT, CrudeRadio REAL);"
           "CREATE TABLE Table_G (pipename TEXT, flow REAL, diameter TEXT, pre TEXT);"
           "BEGIN;");

    w.prepare("INSERT INTO options (name, value) VALUES (?1, ?2)");
    for (qsizetype i = 0; i < catalogue.options.size(); ++i)
      w.text(QStringLiteral("option%1").arg(i + 1)).text(catalogue.options[i]).insert();

    w.prepare("INSERT INTO storm VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13,"
              " ?14, ?15)");
    for (const StormRow &r : catalogue.storm)
      w.text(r.id)
          .text(r.province)
          .text(r.city)
          .integer(r.type)
          .text(r.a1)
          .text(r.c)
          .text(r.a1c)
          .text(r.b)
          .text(r.n)
          .text(r.area)
          .text(r.source)
          .text(r.title)
          .text(r.condition)
          .text(r.hide)
          .real(r.prior)
          .insert();

    w.prepare("INSERT INTO autocity VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const AutoCity &r : catalogue.autocity)
      w.text(r.city)
          .text(r.province)
          .text(r.deleted)
          .integer(r.calcType)
          .integer(r.autocityId)
          .insert();

    w.prepare("INSERT INTO substorm VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const SubStormRow &r : catalogue.substorm)
      w.integer(r.autocityId)
          .integer(r.repeatYear)
          .integer(r.stormTime)
          .integer(r.type)
          .real(r.storm)
          .insert();

    w.prepare("INSERT INTO pipe VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    for (const PipeRow &r : catalogue.pipe)
      w.text(r.pipeName)
          .text(r.pipeType)
          .text(r.diameter)
          .text(r.innerDiameter)
          .text(r.prefix)
          .real(r.crudeRadio)
          .insert();

    w.prepare("INSERT INTO Table_G VALUES (?1, ?2, ?3, ?4)");
    for (const StandpipeRow &r : catalogue.tableG)
      w.text(r.pipeName).real(r.flow).text(r.diameter).text(r.pre).insert();

    w.prepare("COMMIT");
    w.insert();
  }
  return path;
}
