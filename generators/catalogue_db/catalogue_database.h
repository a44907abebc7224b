#pragma once
// Writes the checked catalogue as the SQLCipher database that the program embeds (resource STORM).

#include "catalogue_schema.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace CatalogueDb {

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Writes every table of the catalogue, rows in file order (the program reads options and pipe by
// stored order), with AES-256 page encryption under key, the UTF-8 bytes of the password. The file
// is built under a temporary name, read back with the password and with the raw key, checked not to
// open without a key, and only then renamed to path, so a failed run never leaves a database that
// looks finished.
//
// Returns the database's raw key as SQLCipher's key text "x'<64 hex digits>'": the page key that
// the password derives with the file's salt. Opening with it skips the password's key derivation,
// which is most of the time an open takes.
QByteArray writeDatabase(const Catalogue &catalogue, const QString &path, const QByteArray &key);

// The raw key text of the encrypted database at path under password, derived exactly as the
// SQLCipher library in use derives it (its key derivation function, iteration count and key size,
// read from the library) from the salt in the file's first 16 bytes. Throws DatabaseError when the
// file cannot be read or the library uses a derivation this program does not know.
QByteArray deriveRawKey(const QString &path, const QByteArray &password);

// Writes the tables into a new database file at path (an existing file is replaced) in one
// transaction, without the checks writeDatabase makes: an empty key writes plain pages. Test
// catalogues are made with it, with exactly the rows a test gives.
void writeTables(const Catalogue &catalogue, const QString &path, const QByteArray &key);

} // namespace CatalogueDb
