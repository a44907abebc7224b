// Build-time generator of the formula database. Reads the catalogue text tables, checks them and
// writes the encrypted SQLite file that the build embeds as the resource STORM, and beside it the
// database's raw key, which the program opens it with (resource STORM_KEY).
//
//   linsuan_catalogue_db --input <dir> --output <file> --raw-key-output <file> --key-file <file>
//                        --database-version <text>
//
// The password comes from a file written by the build, not from the command line, so it does not
// show in process lists or build logs; the raw key goes to a file for the same reason.

#include "catalogue_database.h"
#include "catalogue_tables.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringDecoder>

#include <iostream>

namespace {

constexpr int ExitCatalogue = 1;
constexpr int ExitUsage = 2;
constexpr int ExitDatabase = 3;

const char *const Usage =
    "usage: linsuan_catalogue_db --input <dir> --output <file> --raw-key-output <file> "
    "--key-file <file> --database-version <text>\n";

QByteArray readKey(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw CatalogueDb::DatabaseError(QStringLiteral("cannot read the key file %1: %2")
                                         .arg(path, file.errorString())
                                         .toStdString());
  QByteArray key = file.readAll();
  // Tolerate the line end an editor adds; the password itself never ends in one.
  if (key.endsWith('\n'))
    key.chop(1);
  if (key.endsWith('\r'))
    key.chop(1);
  QStringDecoder decoder(QStringDecoder::Utf8);
  const QString text = decoder.decode(key);
  if (decoder.hasError() || text.isEmpty())
    throw CatalogueDb::DatabaseError(
        QStringLiteral("the key file %1 must hold the password as UTF-8 text")
            .arg(path)
            .toStdString());
  return key;
}

// Written whole or not at all, readable by the owner only.
void writeRawKey(const QString &path, const QByteArray &rawKey) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
      file.write(rawKey) != rawKey.size() || !file.commit())
    throw CatalogueDb::DatabaseError(QStringLiteral("cannot write the raw key to %1: %2")
                                         .arg(path, file.errorString())
                                         .toStdString());
}

} // namespace

int main(int argc, char *argv[]) {
  QCoreApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();

  QHash<QString, QString> options;
  const QStringList known = {QStringLiteral("--input"), QStringLiteral("--output"),
                             QStringLiteral("--raw-key-output"), QStringLiteral("--key-file"),
                             QStringLiteral("--database-version")};
  for (qsizetype i = 1; i < arguments.size(); i += 2) {
    if (!known.contains(arguments.at(i)) || i + 1 >= arguments.size()) {
      std::cerr << "linsuan_catalogue_db: unexpected argument \"" << arguments.at(i).toStdString()
                << "\"\n"
                << Usage;
      return ExitUsage;
    }
    options.insert(arguments.at(i), arguments.at(i + 1));
  }
  for (const QString &option : known) {
    if (options.value(option).isEmpty()) {
      std::cerr << "linsuan_catalogue_db: " << option.toStdString() << " is missing\n" << Usage;
      return ExitUsage;
    }
  }

  try {
    const CatalogueDb::Catalogue catalogue =
        CatalogueDb::readCatalogue(options.value(QStringLiteral("--input")),
                                   options.value(QStringLiteral("--database-version")));
    const QByteArray key = readKey(options.value(QStringLiteral("--key-file")));
    const QString output = options.value(QStringLiteral("--output"));
    const QByteArray rawKey = CatalogueDb::writeDatabase(catalogue, output, key);
    try {
      writeRawKey(options.value(QStringLiteral("--raw-key-output")), rawKey);
    } catch (...) {
      // A database without its key is of no use to the program; the next build writes both.
      QFile::remove(output);
      throw;
    }

    const CatalogueDb::Table &storm = catalogue.table(QStringLiteral("storm"));
    std::cout << "linsuan_catalogue_db: wrote " << storm.rows.size() << " formulas, "
              << catalogue.table(QStringLiteral("autocity")).rows.size()
              << " automatic-choice cities, " << catalogue.table(QStringLiteral("pipe")).rows.size()
              << " pipe materials to " << output.toStdString() << " and its raw key beside it\n";
    return 0;
  } catch (const CatalogueDb::CatalogueError &error) {
    std::cerr << error.what() << '\n';
    return ExitCatalogue;
  } catch (const CatalogueDb::DatabaseError &error) {
    std::cerr << "linsuan_catalogue_db: error: " << error.what() << '\n';
    return ExitDatabase;
  }
}
