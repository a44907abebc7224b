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
// is built under a temporary name, read back with the key, checked not to open without it, and only
// then renamed to path, so a failed run never leaves a database that looks finished.
void writeDatabase(const Catalogue &catalogue, const QString &path, const QByteArray &key);

// Writes the tables into a new database file at path (an existing file is replaced) in one
// transaction, without the checks writeDatabase makes: an empty key writes plain pages. Test
// catalogues are made with it, with exactly the rows a test gives.
void writeTables(const Catalogue &catalogue, const QString &path, const QByteArray &key);

} // namespace CatalogueDb
