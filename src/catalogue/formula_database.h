#pragma once
// FormulaDatabase: the packaged formula database (SQLCipher, AES-256 pages) and every query the
// program runs on it. Values reach SQLite only as bound parameters. Each query is prepared once and
// reused, because the pickers and the calculation run them on every change.
//
// Errors (a failed open, a failed query) throw AppError with SQLite's message.
#include "catalogue/formula_object.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

struct StormRow {
  QString id;
  QString province;
  QString city;
  int type = 0;
  QString a1, c, a1c, b, n;
  QString area, source, title, condition;
  QString hide;
  double prior = 0;
  // The range of P and t the formula holds for (the short-duration defaults where the row gives
  // none or says its bounds are the defaults).
  ValidityRange range;
};

struct AutoCityRow {
  QString city;
  QString province;
  int calcType = 0;
  int autocityId = 0;
};

struct SubStormRow {
  int autocityId = 0;
  int repeatYear = 0;
  int stormTime = 0;
  int type = 0;
  double storm = 0;
};

struct PipeRow {
  QString pipeName;
  QString pipeType;
  QString diameter;      // nominal diameters separated by "|"
  QString innerDiameter; // inner diameters separated by "|"
  QString prefix;
  double crudeRadio = 0;
};

struct StandpipeRow {
  QString pipeName;
  double flow = 0;
  QString diameter;
  QString pre;
};

class FormulaDatabase {
public:
  FormulaDatabase();
  ~FormulaDatabase();
  FormulaDatabase(const FormulaDatabase &) = delete;
  FormulaDatabase &operator=(const FormulaDatabase &) = delete;

  // Opens the file read-only under the page-cipher key with the connection settings of the
  // program (large page cache, temporary storage in memory, exclusive locking). The key is either
  // the password, from which SQLCipher derives the page key at every open (tens of milliseconds),
  // or the raw-key text "x'<64 hex digits>'" that the build derives once, which opens at once.
  // An empty key opens a plain file. A wrong key or a damaged file throws.
  void open(const QString &path, const QByteArray &key);
  void close();
  bool isOpen() const { return m_db != nullptr; }

  QStringList options();                                                 // the values, row order
  qint64 stormCount();                                                   // hidden rows included
  QStringList visibleProvinces();                                        // raw, not trimmed
  QList<QPair<QString, QString>> visibleCities(const QString &province); // (city, id)
  QList<StormRow> cityFormulas(const QString &city, const QString &province); // by prior
  std::optional<AutoCityRow> autoCity(const QString &city, const QString &province);
  std::optional<SubStormRow> subStorm(int autocityId, int repeatYear, int stormTime);
  QList<PipeRow> pipes();
  std::optional<PipeRow> pipe(const QString &name);
  // The first Table_G row of the pipe type whose flow is at least `flow` rounded to two decimals.
  std::optional<StandpipeRow> standpipe(const QString &pipeType, double flow);

private:
  class Statement;
  Statement &statement(int index, const char *sql);
  [[noreturn]] void fail(const QString &what) const;

  sqlite3 *m_db = nullptr;
  std::unique_ptr<Statement> m_statements[10];
};
