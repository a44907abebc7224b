#pragma once
// The formula catalogue as text: one tab-separated UTF-8 file per database table, the header row
// naming the columns and every further line holding one record; an empty field is NULL.
// readCatalogue() loads the six tables and checks them against what the program relies on when it
// reads the database, so that a fault in the data stops the build instead of reaching a design.

#include "catalogue_schema.h"

#include <QString>

#include <stdexcept>

namespace CatalogueDb {

// A fault in the catalogue text. what() reads "file:line: error: message" (without the line when
// the whole file is at fault), the form build logs and editors know how to follow.
class CatalogueError : public std::runtime_error {
public:
  CatalogueError(const QString &file, int line, const QString &message);

  QString file() const { return m_file; }
  int line() const { return m_line; }
  QString message() const { return m_message; }

private:
  QString m_file;
  int m_line;
  QString m_message;
};

// Reads <directory>/<table>.tsv for every table and checks the whole catalogue. databaseVersion is
// the version the program accepts; the options table must carry exactly that text.
Catalogue readCatalogue(const QString &directory, const QString &databaseVersion);

} // namespace CatalogueDb
