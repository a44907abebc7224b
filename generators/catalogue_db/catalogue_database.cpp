#include "catalogue_database.h"

#include <QFile>

#include <openssl/evp.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

namespace CatalogueDb {

namespace {

struct CloseDatabase {
  void operator()(sqlite3 *db) const { sqlite3_close_v2(db); }
};
using DatabaseHandle = std::unique_ptr<sqlite3, CloseDatabase>;

struct FinalizeStatement {
  void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

[[noreturn]] void raise(sqlite3 *db, const QString &what) {
  const char *message = db ? sqlite3_errmsg(db) : "out of memory";
  throw DatabaseError(QStringLiteral("%1: %2").arg(what, QString::fromUtf8(message)).toStdString());
}

DatabaseHandle open(const QString &path, int flags, const QByteArray *key) {
  sqlite3 *raw = nullptr;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, flags, nullptr);
  DatabaseHandle db(raw);
  if (rc != SQLITE_OK)
    raise(db.get(), QStringLiteral("cannot open %1").arg(path));
  // The key must be set before anything else touches the file.
  if (key && sqlite3_key(db.get(), key->constData(), int(key->size())) != SQLITE_OK)
    raise(db.get(), QStringLiteral("cannot set the key of %1").arg(path));
  return db;
}

StatementHandle prepare(sqlite3 *db, const QString &sql) {
  sqlite3_stmt *raw = nullptr;
  const QByteArray utf8 = sql.toUtf8();
  if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &raw, nullptr) != SQLITE_OK)
    raise(db, QStringLiteral("cannot prepare \"%1\"").arg(sql));
  return StatementHandle(raw);
}

void execute(sqlite3 *db, const QString &sql) {
  StatementHandle statement = prepare(db, sql);
  if (sqlite3_step(statement.get()) != SQLITE_DONE)
    raise(db, QStringLiteral("cannot run \"%1\"").arg(sql));
}

qint64 count(sqlite3 *db, const QString &sql) {
  StatementHandle statement = prepare(db, sql);
  if (sqlite3_step(statement.get()) != SQLITE_ROW)
    raise(db, QStringLiteral("cannot run \"%1\"").arg(sql));
  return sqlite3_column_int64(statement.get(), 0);
}

// Column and table names come from the checked headers (plain identifiers) and are quoted anyway;
// every value goes in as a bound parameter.
QString quoted(const QString &name) {
  return u'"' + name + u'"';
}

QString sqlType(ColumnType type) {
  switch (type) {
  case ColumnType::Integer:
    return QStringLiteral("INTEGER");
  case ColumnType::Real:
    return QStringLiteral("REAL");
  case ColumnType::Text:
    break;
  }
  // Coefficients such as "7.0" or "0.930" must stay text exactly as written.
  return QStringLiteral("TEXT");
}

void writeTable(sqlite3 *db, const Table &table) {
  QStringList definitions;
  QStringList names;
  QStringList placeholders;
  for (const Column &column : table.columns) {
    definitions << quoted(column.name) + u' ' + sqlType(column.type);
    names << quoted(column.name);
    placeholders << QStringLiteral("?");
  }
  execute(db,
          QStringLiteral("CREATE TABLE %1 (%2)").arg(quoted(table.name), definitions.join(u", ")));

  StatementHandle insert =
      prepare(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(quoted(table.name), names.join(u", "), placeholders.join(u", ")));
  for (std::size_t row = 0; row < table.rows.size(); ++row) {
    sqlite3_reset(insert.get());
    sqlite3_clear_bindings(insert.get());
    for (std::size_t i = 0; i < table.columns.size(); ++i) {
      const Field &field = table.rows[row][i];
      const int parameter = int(i) + 1;
      int rc = SQLITE_OK;
      if (!field) {
        rc = sqlite3_bind_null(insert.get(), parameter);
      } else if (table.columns[i].type == ColumnType::Integer) {
        rc = sqlite3_bind_int64(insert.get(), parameter, field->toLongLong());
      } else if (table.columns[i].type == ColumnType::Real) {
        rc = sqlite3_bind_double(insert.get(), parameter, field->toDouble());
      } else {
        const QByteArray utf8 = field->toUtf8();
        rc = sqlite3_bind_text(insert.get(), parameter, utf8.constData(), int(utf8.size()),
                               SQLITE_TRANSIENT);
      }
      if (rc != SQLITE_OK)
        raise(db, QStringLiteral("cannot bind %1 of line %2 of %3")
                      .arg(table.columns[i].name)
                      .arg(table.lines[row])
                      .arg(table.filePath));
    }
    if (sqlite3_step(insert.get()) != SQLITE_DONE)
      raise(
          db,
          QStringLiteral("cannot insert line %1 of %2").arg(table.lines[row]).arg(table.filePath));
  }
}

// The first column of the first row of sql, or nothing when it gives no row (SQLCipher answers a
// pragma it does not know with no row).
std::optional<QByteArray> firstText(sqlite3 *db, const char *sql) {
  StatementHandle statement = prepare(db, QString::fromUtf8(sql));
  const int rc = sqlite3_step(statement.get());
  if (rc == SQLITE_DONE)
    return std::nullopt;
  if (rc != SQLITE_ROW)
    raise(db, QStringLiteral("cannot run \"%1\"").arg(QString::fromUtf8(sql)));
  const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement.get(), 0));
  return QByteArray(text ? text : "");
}

// Every table holds the rows of the catalogue when read with key (the password or the raw key,
// named by keyName in the error).
void checkRows(const Catalogue &catalogue, const QString &path, const QByteArray &key,
               const QString &keyName) {
  DatabaseHandle db = open(path, SQLITE_OPEN_READONLY, &key);
  for (const Table &table : catalogue.tables) {
    qint64 rows = 0;
    try {
      rows = count(db.get(), QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table.name)));
    } catch (const DatabaseError &error) {
      throw DatabaseError(QStringLiteral("with the %1: ").arg(keyName).toStdString() +
                          error.what());
    }
    if (rows != qint64(table.rows.size()))
      throw DatabaseError(QStringLiteral("%1 holds %2 rows after writing, expected %3")
                              .arg(table.name)
                              .arg(rows)
                              .arg(table.rows.size())
                              .toStdString());
  }
}

void checkEncrypted(const QString &path) {
  // A library without page encryption would accept the key silently and write plain pages.
  DatabaseHandle plain = open(path, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt *raw = nullptr;
  const char *probe = "SELECT count(*) FROM sqlite_master";
  const bool readable = sqlite3_prepare_v2(plain.get(), probe, -1, &raw, nullptr) == SQLITE_OK &&
                        sqlite3_step(raw) == SQLITE_ROW;
  sqlite3_finalize(raw);
  if (readable)
    throw DatabaseError(
        QStringLiteral("%1 opens without the key: the SQLite library in use does not encrypt")
            .arg(path)
            .toStdString());
}

// SQLCipher keeps the salt of the key derivation in the first bytes of the file.
constexpr int SaltSize = 16;
// AES-256.
constexpr int KeySize = 32;

const EVP_MD *kdfDigest(sqlite3 *db) {
  // Libraries from version 4 name their derivation; version 3 always uses PBKDF2-HMAC-SHA1.
  if (const std::optional<QByteArray> algorithm = firstText(db, "PRAGMA cipher_kdf_algorithm")) {
    if (*algorithm == "PBKDF2_HMAC_SHA1")
      return EVP_sha1();
    if (*algorithm == "PBKDF2_HMAC_SHA256")
      return EVP_sha256();
    if (*algorithm == "PBKDF2_HMAC_SHA512")
      return EVP_sha512();
    throw DatabaseError("SQLCipher derives its keys with " + algorithm->toStdString() +
                        ", which the generator does not know");
  }
  const std::optional<QByteArray> version = firstText(db, "PRAGMA cipher_version");
  if (!version || !version->startsWith("3."))
    throw DatabaseError("cannot tell how the SQLCipher library in use derives its keys");
  return EVP_sha1();
}

// Writes every table in one transaction and closes the file, so that a failure to flush is seen.
void writeFile(const Catalogue &catalogue, const QString &path, const QByteArray *key) {
  DatabaseHandle db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, key);
  execute(db.get(), QStringLiteral("BEGIN"));
  for (const Table &table : catalogue.tables)
    writeTable(db.get(), table);
  // Every page is decrypted as it is read, and the program finds formulas by province and city:
  // the index lets it list places and read one city's rows without visiting the whole table.
  const bool hasStorm = std::any_of(catalogue.tables.begin(), catalogue.tables.end(),
                                    [](const Table &table) { return table.name == u"storm"; });
  if (hasStorm)
    execute(db.get(),
            QStringLiteral("CREATE INDEX storm_place ON storm (province, city, hide, id)"));
  execute(db.get(), QStringLiteral("COMMIT"));
  sqlite3 *handle = db.release();
  if (sqlite3_close(handle) != SQLITE_OK) {
    const QString message = QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_close_v2(handle);
    throw DatabaseError(QStringLiteral("cannot close %1: %2").arg(path, message).toStdString());
  }
}

} // namespace

QByteArray deriveRawKey(const QString &path, const QByteArray &password) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw DatabaseError(
        QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
  const QByteArray salt = file.read(SaltSize);
  if (salt.size() != SaltSize)
    throw DatabaseError(
        QStringLiteral("%1 is too short to hold the salt of its key").arg(path).toStdString());

  // The settings come from the library itself, so the key matches whatever SQLCipher the build
  // links; the cipher pragmas answer for a keyed connection.
  DatabaseHandle db = open(path, SQLITE_OPEN_READONLY, &password);
  const EVP_MD *digest = kdfDigest(db.get());
  const std::optional<QByteArray> iterationsText = firstText(db.get(), "PRAGMA kdf_iter");
  bool numeric = false;
  const int iterations = iterationsText ? iterationsText->toInt(&numeric) : 0;
  if (!numeric || iterations < 1)
    throw DatabaseError("cannot read the key derivation's iteration count from SQLCipher");
  // Only AES-256 fits the program's 32-byte key; version 4 no longer answers this pragma and
  // has no other cipher.
  if (const std::optional<QByteArray> cipher = firstText(db.get(), "PRAGMA cipher")) {
    if (!cipher->toLower().startsWith("aes-256"))
      throw DatabaseError("SQLCipher encrypts with " + cipher->toStdString() + ", not AES-256");
  }

  unsigned char key[KeySize];
  if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                        reinterpret_cast<const unsigned char *>(salt.constData()), SaltSize,
                        iterations, digest, KeySize, key) != 1)
    throw DatabaseError("the key derivation failed");
  const QByteArray rawKey =
      "x'" + QByteArray(reinterpret_cast<const char *>(key), KeySize).toHex() + "'";
  OPENSSL_cleanse(key, sizeof key);
  return rawKey;
}

QByteArray writeDatabase(const Catalogue &catalogue, const QString &path, const QByteArray &key) {
  if (key.isEmpty())
    throw DatabaseError("the database password is empty");
  const QString temporary = path + QStringLiteral(".part");
  QFile::remove(temporary);
  QFile::remove(temporary + QStringLiteral("-journal"));
  try {
    writeFile(catalogue, temporary, &key);
    checkRows(catalogue, temporary, key, QStringLiteral("password"));
    const QByteArray rawKey = deriveRawKey(temporary, key);
    checkRows(catalogue, temporary, rawKey, QStringLiteral("raw key"));
    checkEncrypted(temporary);

    std::error_code error;
    std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                            std::filesystem::path(path.toStdU16String()), error);
    if (error)
      throw DatabaseError(QStringLiteral("cannot rename %1 to %2: %3")
                              .arg(temporary, path, QString::fromStdString(error.message()))
                              .toStdString());
    return rawKey;
  } catch (...) {
    QFile::remove(temporary);
    throw;
  }
}

void writeTables(const Catalogue &catalogue, const QString &path, const QByteArray &key) {
  if (QFile::exists(path) && !QFile::remove(path))
    throw DatabaseError(QStringLiteral("cannot replace %1").arg(path).toStdString());
  writeFile(catalogue, path, key.isEmpty() ? nullptr : &key);
}

} // namespace CatalogueDb
