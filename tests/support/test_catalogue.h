#pragma once
// Small formula databases for tests: the tables storm, autocity, substorm, options, pipe and
// Table_G written with the rows a test gives, so a test shows exactly the catalogue it runs on.
// The tables and column types are those the catalogue generator writes (its schema library).
//
//   TestCatalogue::Catalogue cat;
//   cat.storm << TestCatalogue::storm("1", "广东", "广州", 4369, "2001", "0.811", "", "8",
//                                     "0.711");
//   cat.autocity << TestCatalogue::AutoCity{"广州", "广东", 2, 7};
//   const QString path = TestCatalogue::writeDatabase(dir.filePath("storm.db"), cat);
//   FormulaDatabase db;
//   db.open(path, {});
#include "catalogue/formula_database.h"
#include "common/app_error.h" // writeDatabase throws it
#include "session/calc_session.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace TestCatalogue {

struct AutoCity {
  QString city;
  QString province;
  int calcType = 0;
  int autocityId = 0;
  QString deleted; // a null text is written as NULL
};

struct Catalogue {
  QStringList options{QStringLiteral("2.35"), QStringLiteral("2024/01/01")};
  QList<StormRow> storm; // a null `hide` is written as NULL, an empty one as ''
  QList<AutoCity> autocity;
  QList<SubStormRow> substorm;
  QList<PipeRow> pipe;
  QList<StandpipeRow> tableG;
};

// A storm row; `prior` defaults to the id's number so rows keep the order they are given in.
StormRow storm(const QString &id, const QString &province, const QString &city, int type,
               const QString &a1, const QString &c, const QString &a1c, const QString &b,
               const QString &n, const QString &title = QString(),
               const QString &condition = QString(), double prior = -1);

// Writes the catalogue into a new SQLite file at `path` (an existing file is replaced) and returns
// the path. An empty password writes a plain database, which FormulaDatabase::open reads with an
// empty password; any other password encrypts the pages under it. Fails the calling test through
// an exception (AppError) when the file cannot be written.
QString writeDatabase(const QString &path, const Catalogue &catalogue,
                      const QByteArray &password = QByteArray());

// A calculation session's sources for the catalogue: the database written as `folder`/storm.db
// and read back as the plain bytes the session starts from, `folder` as the executable's folder,
// the catalogue's own version, the simple text-width measurer. Throws AppError when the file
// cannot be written or read.
CalcSession::Sources sessionSources(const QString &folder, const Catalogue &catalogue);

} // namespace TestCatalogue
