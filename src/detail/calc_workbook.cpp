#include "detail/calc_workbook.h"

#include "catalogue/temporary_database.h"
#include "common/app_error.h"
#include "common/file_saving.h"
#include "common/number_format.h"
#include "detail/chain_summary.h"
#include "detail/detail_grid.h"
#include "hydraulics/ditch_hydraulics.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// The template's parts and placeholders.
const QString SharedStringsPart = QStringLiteral("xl/sharedStrings.xml");
const QString RowStringsPart = QStringLiteral("xl/Row_sharedStrings.xml");
const QString SheetPart = QStringLiteral("xl/worksheets/sheet1.xml");
const QString RowSheetPart = QStringLiteral("xl/worksheets/Row_sheet1.xml");
const QString WorkbookPart = QStringLiteral("xl/workbook.xml");
const QString CheckSheetPart = QStringLiteral("xl/worksheets/sheet2.xml");
const QString ContentTypesPart = QStringLiteral("[Content_Types].xml");

const QByteArray StringCountMark = QByteArrayLiteral("<!--字符串数量31+3-->");
const QByteArray ReturnPeriodMark = QByteArrayLiteral("<!--重现期-->");
const QByteArray FormulaMark = QByteArrayLiteral("<!--暴雨强度公式-->");
const QByteArray RegionMark = QByteArrayLiteral("<!--地区-->");
const QByteArray MaterialMark = QByteArrayLiteral("<!--默认管材-->");
const QByteArray RowStringsMark = QByteArrayLiteral("<!--Row_sharedStrings-->");
const QByteArray RowSheetMark = QByteArrayLiteral("<!--Row_sheet1-->");
const QByteArray CheckRowsMark = QByteArrayLiteral("<!--Row_sheet2-->");
const QByteArray CheckDimension = QByteArrayLiteral("<dimension ref=\"A1:H2\"/>");

// The second sheet: its title and heading rows, and the cell styles of its columns (the
// template's: 7 centred text, 12 0.0000, 13 0.000, 11 0.00, 18 left text).
constexpr int CheckHeadingRows = 2;
const char *const CheckColumns[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
const int CheckStyles[] = {7, 12, 13, 11, 11, 11, 7, 18};
constexpr int CheckCells = 8;
constexpr int CheckReasonCell = 7;

// Sheet rows above the segments: the title bands and the column headings.
constexpr int HeadingRows = 13;
// Strings before the segments' triples.
constexpr int FixedStrings = 31;

// Cells of the first sheet's rows (entries of CalcWorkbookExportRow).
constexpr int ExportCells = 20;

QString zipErrorText(zip_error_t *error) {
  return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString zipErrorText(zip_t *z) {
  return QString::fromLocal8Bit(zip_strerror(z));
}

struct ZipDiscard {
  void operator()(zip_t *z) const { zip_discard(z); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipDiscard>;
struct ZipFileClose {
  void operator()(zip_file_t *f) const { zip_fclose(f); }
};

QByteArray readPart(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("无法读取文件“%1”：%2")
                       .arg(QDir::toNativeSeparators(path), file.errorString()));
  return file.readAll();
}

// A part of the work folder (in the temporary folder, never the user's file).
void writePart(const QString &path, const QByteArray &bytes) {
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered) ||
      file.write(bytes) != bytes.size()) {
    const int errnum = errno;
    const QString reason = systemReasonText(errnum);
    throw AppError(
        QStringLiteral("无法写入临时文件“%1”：%2")
            .arg(QDir::toNativeSeparators(path), reason.isEmpty() ? file.errorString() : reason));
  }
}

void removePart(const QString &path) {
  if (!QFile::remove(path))
    throw AppError(QStringLiteral("无法删除文件“%1”").arg(QDir::toNativeSeparators(path)));
}

// An entry name of the template that stays inside the work folder.
bool safeEntryName(const QString &name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')))
    return false;
  const QStringList pieces = name.split(QLatin1Char('/'));
  return std::none_of(pieces.begin(), pieces.end(),
                      [](const QString &p) { return p == QLatin1String(".."); });
}

// Writes every file of the resource CALCBOOK under `folder`, keeping its path.
void unpackTemplate(const QString &folder) {
  QFile resource(QStringLiteral(":/CALCBOOK"));
  if (!resource.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("程序中的计算表模板无法读取"));
  const QByteArray package = resource.readAll();
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t *source =
      zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
  zip_t *raw = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  if (!raw) {
    if (source)
      zip_source_free(source);
    const QString why = zipErrorText(&error);
    zip_error_fini(&error);
    throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1").arg(why));
  }
  zip_error_fini(&error);
  ZipArchive z(raw);
  const QDir root(folder);
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char *rawName = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
    const QString name = rawName ? QString::fromUtf8(rawName) : QString();
    if (!safeEntryName(name))
      throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1").arg(name));
    if (name.endsWith(QLatin1Char('/')))
      continue;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z.get(), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
      throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1").arg(zipErrorText(z.get())));
    std::unique_ptr<zip_file_t, ZipFileClose> entry(zip_fopen_index(z.get(), zip_uint64_t(i), 0));
    if (!entry)
      throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1").arg(zipErrorText(z.get())));
    QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
    zip_uint64_t got = 0;
    while (got < st.size) {
      const zip_int64_t n = zip_fread(entry.get(), bytes.data() + got, st.size - got);
      if (n <= 0)
        throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1").arg(name));
      got += zip_uint64_t(n);
    }
    const QString path = root.filePath(name);
    if (!QDir().mkpath(QFileInfo(path).path()))
      throw AppError(QStringLiteral("无法创建文件夹“%1”")
                         .arg(QDir::toNativeSeparators(QFileInfo(path).path())));
    writePart(path, bytes);
  }
}

// The system's error number behind a libzip error, or 0.
int systemErrorOf(zip_error_t *error) {
  return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

// Packs every file under `folder` into a new zip archive at `archive` (deflate), paths relative
// to the folder; [Content_Types].xml goes first, as spreadsheet programs write it. A failure is
// reported as a failed save of `target`, which the archive is to become.
void packFolder(const QString &folder, const QString &archive, const QString &target) {
  const QDir root(folder);
  QStringList parts;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    parts << root.relativeFilePath(it.next());
  std::sort(parts.begin(), parts.end(), [](const QString &a, const QString &b) {
    if ((a == ContentTypesPart) != (b == ContentTypesPart))
      return a == ContentTypesPart;
    return a < b;
  });

  const bool hadOld = QFileInfo::exists(target);
  const auto failed = [&](SaveStep step, zip_error_t *error) {
    return AppError(
        saveFailureMessage(target, step, systemErrorOf(error), zipErrorText(error), hadOld));
  };
  int code = 0;
  zip_t *raw = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_EXCL, &code);
  if (!raw) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const AppError e = failed(SaveStep::Create, &error);
    zip_error_fini(&error);
    throw e;
  }
  ZipArchive z(raw);
  for (const QString &part : parts) {
    const QByteArray bytes = readPart(root.filePath(part));
    // libzip frees its copy once the archive is written or discarded.
    void *copy = std::malloc(std::max<size_t>(1, size_t(bytes.size())));
    if (!copy)
      throw std::bad_alloc();
    std::memcpy(copy, bytes.constData(), size_t(bytes.size()));
    zip_source_t *source = zip_source_buffer(z.get(), copy, zip_uint64_t(bytes.size()), 1);
    if (!source) {
      std::free(copy);
      throw failed(SaveStep::Write, zip_get_error(z.get()));
    }
    const zip_int64_t index =
        zip_file_add(z.get(), part.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      throw failed(SaveStep::Write, zip_get_error(z.get()));
    }
    if (zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
      throw failed(SaveStep::Write, zip_get_error(z.get()));
  }
  // libzip writes a temporary file of its own beside the archive and renames it when complete.
  if (zip_close(z.get()) != 0)
    throw failed(SaveStep::Write, zip_get_error(z.get()));
  (void)z.release(); // zip_close has freed it
}

// A row-template fragment taken apart once: literal text and the placeholders between it, so
// that a thousand rows are a thousand appends and not twenty thousand searches.
struct Piece {
  enum class Kind {
    Text,        // literal
    SheetRow,    // <!--id13+1-->: the sheet row of the segment
    StringIndex, // <!--字符串编号30+k-->: index of the segment's k-th string
    Cell,        // a column's text (arg: its DetailColumn id)
    NumberCell,  // a number cell's value: the rest of the <c> element, from its tag's end
  };
  Kind kind = Kind::Text;
  QByteArray text;
  int arg = 0;
};

std::vector<Piece> compileFragment(const QByteArray &fragment) {
  static const QByteArray Open = QByteArrayLiteral("<!--");
  static const QByteArray Close = QByteArrayLiteral("-->");
  static const QByteArray ValueOpen = QByteArrayLiteral("><v>");
  static const QByteArray ValueClose = QByteArrayLiteral("</v></c>");
  static const QByteArray StringIndexMark = QByteArrayLiteral("字符串编号30+");
  // The columns' cells, by the names the column schema gives them.
  QHash<QByteArray, int> columnCells;
  for (const DetailColumnSpec &spec : DetailColumnSchema())
    if (spec.inWorkbook())
      columnCells.insert(spec.placeholder, spec.id);

  std::vector<Piece> pieces;
  QByteArray literal;
  qsizetype pos = 0;
  while (pos < fragment.size()) {
    const qsizetype open = fragment.indexOf(Open, pos);
    const qsizetype close = open < 0 ? -1 : fragment.indexOf(Close, open + Open.size());
    if (close < 0) {
      literal += fragment.mid(pos);
      break;
    }
    literal += fragment.mid(pos, open - pos);
    const QByteArray name = fragment.mid(open + Open.size(), close - open - Open.size());
    qsizetype next = close + Close.size();
    Piece piece;
    bool ok = false;
    if (name == "id13+1") {
      piece.kind = Piece::Kind::SheetRow;
    } else if (name.startsWith(StringIndexMark)) {
      piece.kind = Piece::Kind::StringIndex;
      piece.arg = name.mid(StringIndexMark.size()).toInt(&ok);
      if (!ok || piece.arg < 1 || piece.arg > 3)
        piece.kind = Piece::Kind::Text;
    } else if (const auto column = columnCells.constFind(name); column != columnCells.cend()) {
      piece.arg = column.value();
      // <c …><v><!--k--></v></c>: the value decides the form of the whole cell.
      if (literal.endsWith(ValueOpen) && fragment.mid(next, ValueClose.size()) == ValueClose) {
        piece.kind = Piece::Kind::NumberCell;
        literal.chop(ValueOpen.size());
        next += ValueClose.size();
      } else {
        piece.kind = Piece::Kind::Cell;
      }
    }
    if (piece.kind == Piece::Kind::Text) {
      // Not one of ours: it stays as it is.
      literal += fragment.mid(open, next - open);
    } else {
      pieces.push_back({Piece::Kind::Text, literal, 0});
      literal.clear();
      pieces.push_back(piece);
    }
    pos = next;
  }
  pieces.push_back({Piece::Kind::Text, literal, 0});
  return pieces;
}

// The rest of a number cell after its tag's attributes: the number as the value, an empty cell
// without one, and a text (the W×H of a ditch) as an inline string, so that the sheet stays
// valid whatever the grid shows.
void appendNumberCell(QByteArray &out, const QString &text) {
  const QString trimmed = text.trimmed();
  double value = 0;
  if (trimmed.isEmpty()) {
    out += "/>";
  } else if (parseNumber(trimmed, value)) {
    out += "><v>";
    out += trimmed.toLatin1();
    out += "</v></c>";
  } else {
    out += " t=\"inlineStr\"><is><t>";
    out += XmlEscaped(text);
    out += "</t></is></c>";
  }
}

struct SegmentTexts {
  QStringList cells;               // the grid's texts, by column
  std::vector<QByteArray> escaped; // those the workbook holds, escaped for XML
};

void appendRow(QByteArray &out, const std::vector<Piece> &pieces, const SegmentTexts &segment,
               int segmentNumber) {
  for (const Piece &p : pieces) {
    switch (p.kind) {
    case Piece::Kind::Text:
      out += p.text;
      break;
    case Piece::Kind::SheetRow:
      out += QByteArray::number(segmentNumber + HeadingRows);
      break;
    case Piece::Kind::StringIndex:
      out += QByteArray::number(3 * segmentNumber + 27 + p.arg);
      break;
    case Piece::Kind::Cell:
      out += segment.escaped[size_t(p.arg)];
      break;
    case Piece::Kind::NumberCell:
      appendNumberCell(out, segment.cells.value(p.arg));
      break;
    }
  }
}

// Every occurrence of `mark` in `part` replaced; a part without a mark it must hold is a broken
// template.
void replaceMark(QByteArray &part, const QByteArray &mark, const QByteArray &value,
                 const QString &partName) {
  if (!part.contains(mark))
    throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1 缺少 %2")
                       .arg(partName, QString::fromUtf8(mark)));
  part.replace(mark, value);
}

// The second sheet: one row per segment under its two heading rows, numbers as numbers, the
// reasons one a line in a cell tall enough for them.
void writeCheckSheet(const QString &path, const QList<QStringList> &rows) {
  QByteArray sheet = readPart(path);
  QByteArray out;
  for (int i = 0; i < int(rows.size()); ++i) {
    const QByteArray r = QByteArray::number(i + 1 + CheckHeadingRows);
    const QStringList &cells = rows.at(i);
    const qsizetype lines = std::max<qsizetype>(1, cells.value(CheckReasonCell).count(u'\n') + 1);
    out += "<row r=\"" + r + "\" spans=\"1:8\" ht=\"" + QByteArray::number(15 * lines) +
           "\" customHeight=\"1\">";
    for (int c = 0; c < CheckCells; ++c) {
      out += QByteArray("<c r=\"") + CheckColumns[c] + r + "\" s=\"" +
             QByteArray::number(CheckStyles[c]) + '"';
      const QString text = cells.value(c);
      double value = 0;
      if (c >= 1 && c <= 5 && parseNumber(text.trimmed(), value))
        appendNumberCell(out, text);
      else if (text.isEmpty())
        out += "/>";
      else
        out +=
            " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + XmlEscaped(text) + "</t></is></c>";
    }
    out += "</row>";
  }
  replaceMark(sheet, CheckRowsMark, out, CheckSheetPart);
  // The used range takes in the segment rows.
  replaceMark(sheet, CheckDimension,
              "<dimension ref=\"A1:H" + QByteArray::number(CheckHeadingRows + rows.size()) + "\"/>",
              CheckSheetPart);
  writePart(path, sheet);
}

void fillWorkFolder(const QString &folder, const CalcWorkbookData &data) {
  const QDir root(folder);
  const int segments = int(data.gridRows.size());
  std::vector<SegmentTexts> rows(static_cast<size_t>(segments));
  const auto &schema = DetailColumnSchema();
  for (int i = 0; i < segments; ++i) {
    SegmentTexts &row = rows[size_t(i)];
    row.cells = data.gridRows.at(i);
    row.escaped.resize(DetailGridColumns);
    for (const DetailColumnSpec &spec : schema)
      if (spec.inWorkbook())
        row.escaped[size_t(spec.id)] = XmlEscaped(row.cells.value(spec.id));
  }

  // The string table: the fixed strings, then material, diameter and number of each segment.
  QByteArray strings = readPart(root.filePath(SharedStringsPart));
  const std::vector<Piece> stringPieces = compileFragment(readPart(root.filePath(RowStringsPart)));
  replaceMark(strings, StringCountMark, QByteArray::number(FixedStrings + 3 * segments),
              SharedStringsPart);
  replaceMark(strings, ReturnPeriodMark, XmlEscaped(data.returnPeriodText), SharedStringsPart);
  replaceMark(strings, FormulaMark, XmlEscaped(data.formulaText), SharedStringsPart);
  replaceMark(strings, RegionMark,
              XmlEscaped(QStringLiteral("%1-%2   ").arg(data.province, data.city)),
              SharedStringsPart);
  replaceMark(strings, MaterialMark, XmlEscaped(data.defaultMaterial), SharedStringsPart);
  QByteArray stringRows;
  for (int i = 0; i < segments; ++i)
    appendRow(stringRows, stringPieces, rows[size_t(i)], i + 1);
  replaceMark(strings, RowStringsMark, stringRows, SharedStringsPart);
  writePart(root.filePath(SharedStringsPart), strings);
  removePart(root.filePath(RowStringsPart));

  // The sheet: one row per segment under the headings.
  QByteArray sheet = readPart(root.filePath(SheetPart));
  const std::vector<Piece> sheetPieces = compileFragment(readPart(root.filePath(RowSheetPart)));
  QByteArray sheetRows;
  sheetRows.reserve(qsizetype(segments) * 1400);
  for (int i = 0; i < segments; ++i)
    appendRow(sheetRows, sheetPieces, rows[size_t(i)], i + 1);
  const QByteArray lastRow = QByteArray::number(HeadingRows + segments);
  // The used range and the print area take in the segment rows: a printed sheet of the headings
  // alone would leave out every result.
  sheet.replace(QByteArrayLiteral("<dimension ref=\"A1:AC13\"/>"),
                "<dimension ref=\"A1:AC" + lastRow + "\"/>");
  replaceMark(sheet, RowSheetMark, sheetRows, SheetPart);
  writePart(root.filePath(SheetPart), sheet);
  removePart(root.filePath(RowSheetPart));

  QByteArray workbook = readPart(root.filePath(WorkbookPart));
  workbook.replace(QByteArrayLiteral("Sheet1!$A$1:$T$13"), "Sheet1!$A$1:$T$" + lastRow);
  writePart(root.filePath(WorkbookPart), workbook);

  writeCheckSheet(root.filePath(CheckSheetPart), data.checkRows);
}

// The target's folder and name with ".bin" in place of its extension, made unique there so that
// no file of the user's is written over on the way. The name is reserved and freed again: the
// archive is then created anew, with the permissions a new file of the user gets.
QString freeArchiveName(const QString &target) {
  const QFileInfo info(target);
  QTemporaryFile file(info.dir().filePath(info.completeBaseName() + QStringLiteral(".XXXXXX.bin")));
  errno = 0;
  if (!file.open()) {
    const int errnum = errno;
    throw AppError(saveFailureMessage(target, SaveStep::Create, errnum, file.errorString(),
                                      QFileInfo::exists(target)));
  }
  return file.fileName();
}

} // namespace

QByteArray XmlEscaped(const QString &text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    switch (c.unicode()) {
    case '&':
      out += QLatin1String("&amp;");
      break;
    case '<':
      out += QLatin1String("&lt;");
      break;
    case '>':
      out += QLatin1String("&gt;");
      break;
    case '"':
      out += QLatin1String("&quot;");
      break;
    case '\'':
      out += QLatin1String("&apos;");
      break;
    case '\t':
    case '\n':
    case '\r':
      out += c;
      break;
    default:
      if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
        out += c;
    }
  }
  return out.toUtf8();
}

QList<QStringList> CalcWorkbookGridRows(const DetailCalcState &state, bool calcByInner) {
  QList<QStringList> rows;
  rows.reserve(qsizetype(state.DetailCalcList.size()));
  for (size_t i = 0; i < state.DetailCalcList.size(); ++i) {
    QStringList row{SegmentName(int(i))};
    row += DetailGridRowTexts(state.DetailCalcList[i], calcByInner);
    rows << row;
  }
  return rows;
}

QStringList CalcWorkbookCheckHeaders() {
  return {QStringLiteral("管段编号"),        QStringLiteral("支管汇水面积（ha）"),
          QStringLiteral("支管径流系数Ψ"),   QStringLiteral("支管流量（L/s）"),
          QStringLiteral("附加流量（L/s）"), QStringLiteral("设计流量Q（L/s）"),
          QStringLiteral("规范校核"),        QStringLiteral("不符合项与说明")};
}

CalcWorkbookData CalcWorkbookDataOf(const DetailCalcState &chain, bool calcByInner,
                                    const PipeTypeLookup &pipeTypeOf) {
  CalcWorkbookData data;
  data.gridRows = CalcWorkbookGridRows(chain, calcByInner);
  data.returnPeriodText = ChainReturnPeriodText(chain);
  data.formulaText = ChainFormulaSummary(chain);
  data.province = chain.province;
  data.city = chain.city;
  const auto &list = chain.DetailCalcList;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const TDetailCalcData &s = list[size_t(i)];
    const QStringList &grid = data.gridRows.at(i);
    const QString material = s.D_管道材质.trimmed();
    const StandardChecks::PipeKind pipe =
        IsDitch(material) || !pipeTypeOf ? StandardChecks::PipeKind() : pipeTypeOf(material);
    const DetailCheckCell check = DetailGridCheckText(list, i, pipe);
    // A segment without a branch shows 0 for it, so that its flow adds up on the sheet as well.
    const bool branch = !IsDetailZero(s.D_支管汇水面积_ha);
    data.checkRows << QStringList{
        grid.value(DetailColumn::Number),
        branch ? grid.value(DetailColumn::BranchArea) : QStringLiteral("0"),
        branch ? grid.value(DetailColumn::BranchRunoff) : QStringLiteral("0"),
        branch ? grid.value(DetailColumn::BranchFlow) : QStringLiteral("0"),
        grid.value(DetailColumn::AdditionalFlow),
        grid.value(DetailColumn::DesignFlow),
        check.text,
        check.tip};
  }
  return data;
}

QString CheckCalcWorkbookChain(const DetailCalcState &chain) {
  if (chain.DetailCalcList.empty())
    return CalcWorkbookMessages::NoResults;
  if (!chain.computed)
    return CalcWorkbookMessages::NotCalculated;
  return {};
}

QStringList CalcWorkbookExportRow(const QStringList &gridRow) {
  QStringList cells;
  cells.reserve(ExportCells);
  for (const DetailColumnSpec &spec : DetailColumnSchema())
    if (spec.inWorkbook())
      cells << gridRow.value(spec.id);
  return cells;
}

QString CalcWorkbookProposedName(const QString &province, const QString &city) {
  return QStringLiteral("%1-%2 室外详算结果.xlsx").arg(province, city);
}

QString CalcWorkbookTargetName(const QString &chosen) {
  if (QFileInfo(chosen).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
    return chosen;
  return chosen + QStringLiteral(".xlsx");
}

QString ExportCalcWorkbook(const CalcWorkbookData &data, const QString &target) {
  QString archive;
  try {
    const QString temporaryFolder = TemporaryDatabaseFile::temporaryFolder();
    errno = 0;
    QTemporaryDir work(workFolderTemplate(temporaryFolder));
    if (!work.isValid()) {
      const QString reason = systemReasonText(errno);
      throw AppError(QStringLiteral("无法在临时文件夹“%1”中创建工作文件夹：%2")
                         .arg(QDir::toNativeSeparators(temporaryFolder),
                              reason.isEmpty() ? work.errorString() : reason));
    }
    unpackTemplate(work.path());
    fillWorkFolder(work.path(), data);
    archive = freeArchiveName(target);
    packFolder(work.path(), archive, target);
  } catch (const std::exception &e) {
    // libzip writes the archive only when it is complete, so there is nothing to take back.
    return withSaveOutcome(errorMessage(e), QFileInfo::exists(target));
  }

  // Never deleted outright: an old workbook goes to the trash, and the target's name holds the
  // old workbook or the new one at every moment.
  switch (replaceSendingOldToTrash(archive, target)) {
  case ReplaceOutcome::Replaced:
    return {};
  case ReplaceOutcome::OldNotReplaceable:
    QFile::remove(archive);
    return CalcWorkbookMessages::CannotReplace;
  case ReplaceOutcome::RenameFailed:
    break;
  }
  // The workbook is complete: it stays under its temporary name rather than being lost.
  return QStringLiteral("无法创建文件“%1”，计算表已保存为“%2”。")
      .arg(QDir::toNativeSeparators(target), QDir::toNativeSeparators(archive));
}
