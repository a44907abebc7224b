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
//  - every other line is a formula line: id|province|city|type|a1|c|a1c|b|n.
#include "common/text_file.h"

#include <QString>
#include <QStringList>
#include <cstdint>

inline const QString CustomFormulaFileBaseName = QStringLiteral("自定义暴雨强度公式.txt");
// CustomFormulaFileName: the file in `exeFolder` (which ends with a separator, as ExeFolder does).
inline QString customFormulaFilePath(const QString &exeFolder) {
  return exeFolder + CustomFormulaFileBaseName;
}

// The file's lines and the encoding they were read in, so that writing keeps it.
struct CustomFormulaList {
  QStringList lines;
  TextEncoding encoding = TextEncoding::Gb18030; // a file that did not exist is written so
  bool byteOrderMark = false;
};

// Loads the file into `list` (a byte-order mark selects UTF-8 or UTF-16, anything else is read
// as GB18030) and returns true. A missing file returns false and leaves `list` as it was; a file
// that exists but cannot be read throws AppError.
bool LoadCustomFormulaList(const QString &path, CustomFormulaList &list);
// Writes the lines whole, CR LF after each, in the encoding they were read in.
void SaveCustomFormulaList(const QString &path, const CustomFormulaList &list);

// Splits at every `delimiter` and nowhere else; fields are not trimmed. A field whose first
// character is a double quote runs to its closing quote (two quotes inside stand for one, text
// after the closing quote up to the next delimiter is kept); without a closing quote it runs to
// the end of the text. An empty text has no fields; a text ending in the delimiter ends with an
// empty field.
QStringList SplitStrict(const QString &text, QChar delimiter = u'|');

// One line of the file as the catalogue reads it.
class CustomFormulaLine {
public:
  enum class Kind { Skipped, HiddenIds, Formula };

  // `lineNumber` (from 1) only names the line in error messages.
  explicit CustomFormulaLine(const QString &line, int lineNumber = 0);

  Kind kind() const { return m_kind; }
  bool isFormula() const { return m_kind == Kind::Formula; }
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
  QStringList m_fields; // trimmed
  QString m_text;       // the trimmed line, for messages
  Kind m_kind = Kind::Skipped;
  int m_lineNumber = 0;
};

// The trimmed ids of the first hidden-id line; empty when there is none.
QStringList HiddenFormulaIds(const QStringList &lines);

namespace CustomFormulaMessages {
// "%1" is the line number, "%2" the line as written.
inline const QString MissingField =
    QStringLiteral("自定义暴雨强度公式文件第%1行缺少字段（需要9个字段，以\"|\"分隔）：%2");
inline const QString BadType =
    QStringLiteral("自定义暴雨强度公式文件第%1行的公式类型\"%3\"不是整数：%2");
} // namespace CustomFormulaMessages
