#pragma once
// A table of storm intensities by return period P (years) and duration t (minutes), as an official
// 查算表 gives it or as the frequency analysis of rainfall records produces it, held in mm/min.
// Reading it from text: tab-separated (pasted from a spreadsheet) or comma-separated, one row per
// t and one column per P with the periods in the first row, exactly the layout that
// `linsuan-cli table … --csv` writes.
#include <QList>
#include <QString>
#include <QStringList>

// The quantity the cells of a table hold.
enum class TableUnit {
  LitresPerSecondHectare, // q, L/(s·ha)
  MmPerMinute,            // i, mm/min
  MmPerHour,              // i, mm/h
  DepthMm,                // the rainfall depth over t, mm
};

// The name of the unit on the command line (q, mmmin, mmh, mm) and back; false for an unknown one.
QString unitOptionName(TableUnit unit);
bool unitFromOptionName(const QString &name, TableUnit &unit);
// The unit as the program writes it next to a value: "L/(s·ha)", "mm/min", "mm/h", "mm".
QString unitText(TableUnit unit);

// One value in `unit` at duration `t` (minutes) in mm/min, and back.
double toMmPerMinute(double value, TableUnit unit, double t);
double fromMmPerMinute(double mmPerMinute, TableUnit unit, double t);

struct StormTable {
  QList<double> periods;          // P, years, increasing
  QList<double> durations;        // t, minutes, increasing
  QList<QList<double>> intensity; // [period][duration], mm/min

  int periodCount() const { return int(periods.size()); }
  int durationCount() const { return int(durations.size()); }
};

// The least a table must hold to fit a total formula to it.
inline constexpr int MinimumPeriods = 3;
inline constexpr int MinimumDurations = 4;

// The text of a cell for messages: "第3行第2列（P=5，t=10）".
QString cellName(int row, int column);

// Reads a table from the text of a CSV file or of a pasted range. The separator is a tab when the
// first non-empty line has one, else a comma; blank lines are skipped and fields may be quoted.
// The first row holds the periods (its first cell is a caption such as "t" and is not read), the
// first column the durations. Throws AppError naming the row and column of the first bad cell: an
// empty or non-numeric one, a period or duration that is not positive or not increasing, a
// value that is not positive, a row whose intensity does not fall as t grows, a period whose
// intensity is not above that of the period before it, or fewer than 3 periods or 4 durations.
StormTable parseIntensityTable(const QString &text, TableUnit unit);

// The same checks on a table already in memory (from a workbook or the records); row and column
// in messages count the caption row and column as the text form has them.
void checkIntensityTable(const StormTable &table);

// The table as CSV in `unit` (the layout parseIntensityTable reads), values to `digits` decimals.
QString intensityTableCsv(const StormTable &table, TableUnit unit, int digits);

// The rows of a CSV or tab-separated text, each split into trimmed fields; blank lines dropped.
QList<QStringList> splitDelimitedText(const QString &text);
