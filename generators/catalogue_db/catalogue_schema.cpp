#include "catalogue_schema.h"

#include <stdexcept>
#include <utility>

namespace CatalogueDb {

namespace {
constexpr auto Text = ColumnType::Text;
constexpr auto Integer = ColumnType::Integer;
constexpr auto Real = ColumnType::Real;
} // namespace

// Every column the program reads, with the type it reads it as. A catalogue file may carry further
// columns (notes, provenance); they are stored as text and never read by the program.
const std::vector<TableSchema> &schema() {
  static const std::vector<TableSchema> tables = {
      {"storm",
       {{"id", Text, true}, // read as text and compared as text with the user's formula ids
        {"province", Text, true},
        {"city", Text, true},
        {"type", Integer, true},
        {"a1", Text, true},
        {"c", Text, false},
        {"a1c", Text, false},
        {"b", Text, false},
        {"n", Text, false},
        {"area", Text, false},
        {"source", Text, true},
        {"title", Text, false},
        {"condition", Text, false},
        {"hide", Text, false},
        {"prior", Real, true},
        // The range of P (years) and t (min) the formula holds for; all four or none (then the
        // short-duration defaults). range_basis says where they come from: stated (the source),
        // partly (one of them, or the row's condition; the rest defaults), default (none stated).
        {"p_min", Real, false},
        {"p_max", Real, false},
        {"t_min", Real, false},
        {"t_max", Real, false},
        {"range_basis", Text, false}}},
      {"autocity",
       {{"city", Text, true},
        {"province", Text, true},
        {"deleted", Text, false},
        {"calc_type", Integer, true},
        {"autocityid", Integer, true}}},
      {"substorm",
       {{"autocityid", Integer, true},
        {"repeatyear", Integer, true},
        {"stormtime", Integer, true},
        {"type", Integer, true},
        {"storm", Real, true}}},
      {"options", {{"name", Text, true}, {"value", Text, true}}},
      {"pipe",
       {{"PipeName", Text, true},
        {"PipeType", Text, true},
        {"Diamter", Text, true},
        {"InnerDiamter", Text, true},
        {"Prefix", Text, false},
        {"CrudeRadio", Real, true}}},
      {"Table_G",
       {{"pipename", Text, true},
        {"pre", Text, false},
        {"diameter", Text, true},
        {"flow", Real, true}}},
  };
  return tables;
}

QStringList tableNames() {
  QStringList names;
  for (const TableSchema &table : schema())
    names << QString::fromLatin1(table.name);
  return names;
}

int Table::columnIndex(const QString &column) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
      return int(i);
  }
  return -1;
}

const Table &Catalogue::table(const QString &name) const {
  for (const Table &t : tables) {
    if (t.name == name)
      return t;
  }
  throw std::logic_error("no such catalogue table: " + name.toStdString());
}

Table &Catalogue::table(const QString &name) {
  return const_cast<Table &>(std::as_const(*this).table(name));
}

Catalogue emptyCatalogue() {
  Catalogue catalogue;
  for (const TableSchema &schemaTable : schema()) {
    Table table;
    table.name = QString::fromLatin1(schemaTable.name);
    for (const ColumnSchema &column : schemaTable.columns)
      table.columns.push_back({QString::fromLatin1(column.name), column.type});
    catalogue.tables.push_back(std::move(table));
  }
  return catalogue;
}

void addRow(Table &table, const std::vector<std::pair<const char *, Field>> &values) {
  std::vector<Field> row(table.columns.size());
  for (const auto &[name, value] : values) {
    const int index = table.columnIndex(QString::fromLatin1(name));
    if (index < 0)
      throw std::logic_error("table " + table.name.toStdString() + " has no column " + name);
    row[std::size_t(index)] = value;
  }
  table.rows.push_back(std::move(row));
  table.lines.push_back(int(table.rows.size()));
}

} // namespace CatalogueDb
