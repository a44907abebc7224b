#pragma once
// The schema of the formula database, declared once: its tables, the columns the program reads
// and the type it reads each as. The generator checks the catalogue text against it and writes the
// database from it; the tests make their small catalogues through it, so a test database has the
// tables and column types of the real one.

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace CatalogueDb {

enum class ColumnType { Text, Integer, Real };

struct ColumnSchema {
  const char *name;
  ColumnType type;
  bool notNull; // the catalogue text must give a value; the program relies on one
};

struct TableSchema {
  const char *name;
  std::vector<ColumnSchema> columns;
};

// Every table, in the order the generator reads and writes them.
const std::vector<TableSchema> &schema();

// The tables of the database, in the order they are read and written.
QStringList tableNames();

struct Column {
  QString name;
  ColumnType type = ColumnType::Text;
};

using Field = std::optional<QString>; // std::nullopt stands for NULL

struct Table {
  QString name;     // table name in the database
  QString filePath; // the text file it was read from, if any
  std::vector<Column> columns;
  std::vector<std::vector<Field>> rows;
  std::vector<int> lines; // file line of each row, for messages

  // Index of a column, compared without regard to letter case as SQLite does; -1 when absent.
  int columnIndex(const QString &column) const;
};

struct Catalogue {
  std::vector<Table> tables; // in the order of tableNames()

  const Table &table(const QString &name) const;
  Table &table(const QString &name);
};

// A catalogue of every table with exactly the columns the program reads, in schema order, and no
// rows; addRow() fills it. Test catalogues start here.
Catalogue emptyCatalogue();

// Appends a row to `table`: each given column takes its value (std::nullopt for NULL), every other
// column is NULL. Integer and real values are given as their text. Throws std::logic_error for a
// column the table does not have.
void addRow(Table &table, const std::vector<std::pair<const char *, Field>> &values);

} // namespace CatalogueDb
