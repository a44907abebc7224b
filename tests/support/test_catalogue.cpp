#include "test_catalogue.h"

#include "catalogue_database.h"
#include "catalogue_schema.h"
#include "common/app_error.h"
#include "test_support.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {

using CatalogueDb::Field;

// A text as a field: a null text is NULL.
Field text(const QString &value) {
  return value.isNull() ? Field() : Field(value);
}
Field number(qint64 value) {
  return QString::number(value);
}
// Seventeen significant digits give back the same double.
Field number(double value) {
  return QString::number(value, 'g', 17);
}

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
  CatalogueDb::Catalogue db = CatalogueDb::emptyCatalogue();
  try {
    // The program reads the options by position; the names are those of the shipped catalogue.
    CatalogueDb::Table &options = db.table(QStringLiteral("options"));
    const char *const optionNames[] = {"DatabaseVersion", "DatabaseUpdateDate"};
    for (qsizetype i = 0; i < catalogue.options.size(); ++i)
      CatalogueDb::addRow(options, {{"name", i < 2 ? QString::fromLatin1(optionNames[i])
                                                   : QStringLiteral("option%1").arg(i + 1)},
                                    {"value", text(catalogue.options[i])}});

    CatalogueDb::Table &storm = db.table(QStringLiteral("storm"));
    for (const StormRow &r : catalogue.storm)
      CatalogueDb::addRow(storm, {{"id", text(r.id)},
                                  {"province", text(r.province)},
                                  {"city", text(r.city)},
                                  {"type", number(qint64(r.type))},
                                  {"a1", text(r.a1)},
                                  {"c", text(r.c)},
                                  {"a1c", text(r.a1c)},
                                  {"b", text(r.b)},
                                  {"n", text(r.n)},
                                  {"area", text(r.area)},
                                  {"source", text(r.source)},
                                  {"title", text(r.title)},
                                  {"condition", text(r.condition)},
                                  {"hide", text(r.hide)},
                                  {"prior", number(r.prior)}});

    CatalogueDb::Table &autocity = db.table(QStringLiteral("autocity"));
    for (const AutoCity &r : catalogue.autocity)
      CatalogueDb::addRow(autocity, {{"city", text(r.city)},
                                     {"province", text(r.province)},
                                     {"deleted", text(r.deleted)},
                                     {"calc_type", number(qint64(r.calcType))},
                                     {"autocityid", number(qint64(r.autocityId))}});

    CatalogueDb::Table &substorm = db.table(QStringLiteral("substorm"));
    for (const SubStormRow &r : catalogue.substorm)
      CatalogueDb::addRow(substorm, {{"autocityid", number(qint64(r.autocityId))},
                                     {"repeatyear", number(qint64(r.repeatYear))},
                                     {"stormtime", number(qint64(r.stormTime))},
                                     {"type", number(qint64(r.type))},
                                     {"storm", number(r.storm)}});

    CatalogueDb::Table &pipe = db.table(QStringLiteral("pipe"));
    for (const PipeRow &r : catalogue.pipe)
      CatalogueDb::addRow(pipe, {{"PipeName", text(r.pipeName)},
                                 {"PipeType", text(r.pipeType)},
                                 {"Diamter", text(r.diameter)},
                                 {"InnerDiamter", text(r.innerDiameter)},
                                 {"Prefix", text(r.prefix)},
                                 {"CrudeRadio", number(r.crudeRadio)}});

    CatalogueDb::Table &tableG = db.table(QStringLiteral("Table_G"));
    for (const StandpipeRow &r : catalogue.tableG)
      CatalogueDb::addRow(tableG, {{"pipename", text(r.pipeName)},
                                   {"pre", text(r.pre)},
                                   {"diameter", text(r.diameter)},
                                   {"flow", number(r.flow)}});

    CatalogueDb::writeTables(db, path, password);
  } catch (const std::exception &e) {
    throw AppError(QStringLiteral("test catalogue: ") + QString::fromUtf8(e.what()));
  }
  return path;
}

CalcSession::Sources TestCatalogue::sessionSources(const QString &folder,
                                                   const Catalogue &catalogue) {
  QFile file(writeDatabase(QDir(folder).filePath(QStringLiteral("storm.db")), catalogue));
  if (!file.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("the test catalogue cannot be read"));
  CalcSession::Sources s;
  s.exeFolder = folder;
  s.databaseBytes = file.readAll();
  s.key = QByteArray();
  s.databaseVersion = catalogue.options.value(0);
  s.measure = TestSupport::simpleMeasurer();
  return s;
}
