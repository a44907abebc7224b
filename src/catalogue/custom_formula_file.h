#pragma once
// The user's custom formula file 自定义暴雨强度公式.txt, and the one way its lines are read.
//
// The file is held in memory as its lines (`CustomFormulaList`). The province list, the city list,
// the formula list and the add/modify/delete commands all read those lines through the helpers
// here, so they agree on what a comment, the hidden-id line and a formula line are:
//  - every line is trimmed first; a line beginning with "//" is a comment, an empty line is
//    ignored; both stay in the file untouched;
//  - fields are separated by "|" alone (blanks belong to the fields) and are trimmed when used;
//    a field beginning with a double quote is a quoted field (up to the closing quote, two quotes
//    standing for one);
//  - the first line whose first field is "0" lists the ids of database formulas the user deleted
//    (later such lines are ignored);
//  - every other line is a formula line: id|province|city|type|a1|c|a1c|b|n. A line with fewer
//    than nine fields or a type that is not an integer is malformed: every reader skips it, so
//    one bad line costs that line alone, and loading the file says which lines were skipped.
//    Four optional fields may follow, the formula's range: |pMin|pMax|tMin|tMax (years, minutes;
//    a pair left empty is not stated). Readers of nine fields ignore them, so files with ranges
//    still load in older versions and older files load here unchanged.
#include "catalogue/formula_object.h"
#include "common/text_file.h"

#include <QString>
#include <QStringList>
#include <cstdint>

inline const QString CustomFormulaFileBaseName = QStringLiteral("自定义暴雨强度公式.txt");
// CustomFormulaFileName: the file in `exeFolder` (which ends with a separator, as ExeFolder does).
inline QString customFormulaFilePath(const QString &exeFolder) {
  return exeFolder + CustomFormulaFileBaseName;
}

// A malformed line the readers skip: its number in the file (from 1) and what is wrong with it.
struct SkippedFormulaLine {
  int lineNumber = 0;
  QString problem; // e.g. 第3行缺少字段（…）：<at most 80 characters of the line>
};

// The file's lines and the encoding they were read in, so that writing keeps it.
struct CustomFormulaList {
  QStringList lines;
  TextEncoding encoding = TextEncoding::Gb18030; // a file that did not exist is written so
  bool byteOrderMark = false;
  // The malformed lines of the file as last loaded; they stay in `lines` and in the file.
  QList<SkippedFormulaLine> skipped;
  // Set when the file exists but could not be read (or decoded): the lines held are not the
  // file's, so saving them would overwrite what the user has there.
  bool unreadable = false;
};

// Loads the file into `list` and returns true. The encoding is that of common/text_file: a
// byte-order mark decides, else valid UTF-8 that is not plain ASCII is UTF-8, else GB18030; it is
// recorded for writing back. A missing file returns false and leaves `list` as it was. A file
// that exists but cannot be read, or is UTF-16 without a mark, marks `list` unreadable and throws
// AppError with a message naming the file.
bool loadCustomFormulaList(const QString &path, CustomFormulaList &list);
// Writes the lines whole, CR LF after each, in the encoding they were read in. Throws AppError,
// writing nothing, for a list loaded from a file it could not read.
void saveCustomFormulaList(const QString &path, const CustomFormulaList &list);

// The one report of the skipped lines, as the window shows it at start and the command line
// prints it on standard error; empty when no line was skipped. It lists the line numbers (the
// first twenty) and quotes what is wrong with the first of them.
QString skippedLinesMessage(const CustomFormulaList &list);

// One line of the file as the catalogue reads it.
class CustomFormulaLine {
public:
  // Skipped: a comment or an empty line. Malformed: a formula line the readers skip.
  enum class Kind { Skipped, HiddenIds, Formula, Malformed };

  // `lineNumber` (from 1) only names the line in error messages.
  explicit CustomFormulaLine(const QString &line, int lineNumber = 0);

  Kind kind() const { return m_kind; }
  bool isFormula() const { return m_kind == Kind::Formula; }
  // What makes a malformed line malformed (the message names the line); empty otherwise.
  const QString &problem() const { return m_problem; }
  int fieldCount() const { return static_cast<int>(m_fields.size()); }
  // The trimmed field `index` (from 0); throws AppError when the line has no such field.
  QString field(int index) const;
  // The trimmed fields after the first (the ids of a hidden-id line).
  QStringList fieldsAfterFirst() const;

  QString id() const { return field(0); }
  QString province() const { return field(1); }
  QString city() const { return field(2); }
  // Throws AppError unless the line has all nine fields.
  void requireFormulaFields() const;
  // The fourth field as a decimal integer; throws AppError when it is not one.
  std::int32_t type() const;

private:
  static constexpr int FormulaFieldCount = 9;

  QString missingFieldMessage() const;
  QString badTypeMessage() const;
  bool readType(std::int32_t &value) const;

  QStringList m_fields; // trimmed
  QString m_text;       // at most 80 characters of the trimmed line, for messages
  QString m_problem;
  Kind m_kind = Kind::Skipped;
  int m_lineNumber = 0;
};

// The trimmed ids of the first hidden-id line; empty when there is none.
QStringList hiddenFormulaIds(const QStringList &lines);

// A formula as the add/modify dialog gives it. `unit` 0 q in L/(s·ha), 1 i in mm/min, 2 i in
// mm/h; `style` 0 样式一 A1(1+C·lgP)/(t+b)^n, 1 样式二 (A1+C·lgP)/(t+b)^n; `logarithm` 0 lg, 1 ln.
// `second` is C of 样式一 or the second coefficient of 样式二.
struct CustomFormulaInput {
  QString province;
  QString city;
  int unit = 0;
  int style = 0;
  int logarithm = 0;
  QString a1;
  QString second;
  QString b;
  QString n;
  // The range of P (years) and t (minutes) the formula holds for; a pair left empty is not
  // stated (the short-duration defaults hold).
  QString pMin;
  QString pMax;
  QString tMin;
  QString tMax;
};

// The range a formula line states: its P and t pairs where they are given and sound, the defaults
// for the rest (isDefault when neither pair is given). A pair that is not two rising numbers
// within bounds counts as not given, as in an older reader.
ValidityRange customFormulaRange(const CustomFormulaLine &line);

// The range fields of a formula line, or an error naming the field: each pair both empty or both
// numbers, the lower below the upper, P within (0, 1000] years and t within (0, 2880] minutes.
// Empty when the input states no range.
QStringList customRangeFields(const CustomFormulaInput &input);

// First id of the user's own formulas; database ids lie below 50000.
inline constexpr int FirstCustomFormulaId = 50001;
inline constexpr int DatabaseIdLimit = 50000;

// The type code of a formula line: unit 17, 34 or 50 + style 256 or 512 + logarithm 4096 or
// 8192 (for example 4369 for q, 样式一, lg).
std::int32_t customFormulaTypeCode(int unit, int style, int logarithm);
// The dialog's three lists for a formula type (the inverse of the code above); bits the dialog
// cannot show fall back to item 0.
void customFormulaTypeChoices(std::int32_t type, int &unit, int &style, int &logarithm);

// The smallest id from 50001 upward that no formula line uses (lines whose id is no integer
// use none).
int nextCustomFormulaId(const QStringList &lines);

// Whether a trimmed field can go into a line as it stands: "|" would split it, a leading double
// quote would start a quoted field and a line break would end the line.
bool customFieldStorable(const QString &trimmedText);

// Saving and deleting change the file as it is on disk at that moment, not `list`: under the
// file's lock (common/file_saving: another window of the program may be saving too) the file is
// read again, the one change is applied to what it holds — a new id is the next free one there —
// and the result is written atomically and becomes `list`. So formulas another window saved and
// edits made in a text editor since `list` was read are kept. A failure leaves both the file and
// `list` as they were.

// Adds (`modifyId` empty) or replaces (every formula line with that id removed) a formula line
// and writes the file at `path`; returns the formula's id. Throws AppError for a field that
// cannot go into a line, an id to modify that is not an integer, a file that cannot be read or
// locked, or a failed write.
QString saveCustomFormula(const QString &path, CustomFormulaList &list,
                          const CustomFormulaInput &input, const QString &modifyId = QString());

// Removes the first formula line with `id` and, for a database formula (id below 50000), adds
// the id to the hidden-id line (made when there is none); writes the file once. Throws AppError
// as saveCustomFormula does.
void deleteCustomFormula(const QString &path, CustomFormulaList &list, const QString &id);

// Brings back every database formula the user deleted: removes every hidden-id line (a later one
// would count once the first is gone) and writes the file once; comments and formula lines stay.
// Returns how many distinct ids the removed lines held; with none the file is not written. Throws
// AppError for a failed write; the list then stays as it was.
int restoreHiddenFormulas(const QString &path, CustomFormulaList &list);

namespace CustomFormulaMessages {
// "%1" is the line number, "%2" the line as written (at most 80 characters of it).
inline const QString MissingField =
    QStringLiteral("自定义暴雨强度公式文件第%1行缺少字段（需要9个字段，以\"|\"分隔）：%2");
inline const QString BadType =
    QStringLiteral("自定义暴雨强度公式文件第%1行的公式类型\"%3\"不是整数：%2");
// "%1" is the number of skipped lines, "%2" their numbers, "%3" the problem of the first.
inline const QString SkippedLines =
    QStringLiteral("自定义暴雨强度公式文件中有%1行格式有误，已跳过：%2。其余公式照常使用。\n%3");
inline const QString NotAnId = QStringLiteral("公式编号\"%1\"不是整数，无法修改或删除这个公式。");
inline const QString BadField = QStringLiteral("%1中不能含有\"|\"或换行，也不能以双引号开头。");
// "%1" names the bound ("重现期下限"), "%2" what is wrong.
inline const QString BadRange = QStringLiteral("适用范围的%1%2");
inline const QString UnreadableNotSaved =
    QStringLiteral("自定义暴雨强度公式文件%1未能读取，为免覆盖其中的内容，没有写入。");
} // namespace CustomFormulaMessages
