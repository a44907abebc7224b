#include "chain/calc_workbook.h"

#include "chain/chain_grid.h"
#include "chain/chain_summary.h"
#include "common/app_error.h"
#include "common/file_saving.h"
#include "common/number_format.h"
#include "hydraulics/ditch_hydraulics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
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

// Cells of the first sheet's rows (entries of calcWorkbookExportRow).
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

// The template's parts by entry name, filled in memory and packed from there.
using Parts = std::map<QString, QByteArray>;

QByteArray &partOf(Parts &parts, const QString &name) {
  const auto found = parts.find(name);
  if (found == parts.end())
    throw AppError(QStringLiteral("程序中的计算表模板已损坏：缺少 %1").arg(name));
  return found->second;
}

// An entry name of the template that is a plain relative path.
bool safeEntryName(const QString &name) {
  if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name.contains(QLatin1Char(':')))
    return false;
  const QStringList pieces = name.split(QLatin1Char('/'));
  return std::none_of(pieces.begin(), pieces.end(),
                      [](const QString &p) { return p == QLatin1String(".."); });
}

// Every file of the resource CALCBOOK, by its path in the package.
Parts readTemplate() {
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
  Parts parts;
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
    parts[name] = std::move(bytes);
  }
  return parts;
}

// The system's error number behind a libzip error, or 0.
int systemErrorOf(zip_error_t *error) {
  return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

// Packs the parts into a new zip archive at `archive` (deflate); [Content_Types].xml goes first,
// as spreadsheet programs write it, the others in the order of their names. libzip reads the
// parts where they are while it writes, so they must stay as they are until it has closed. A
// failure is reported as a failed save of `target`, which the archive is to become.
void packParts(const Parts &parts, const QString &archive, const QString &target) {
  std::vector<const Parts::value_type *> order;
  order.reserve(parts.size());
  for (const auto &part : parts)
    order.push_back(&part);
  std::stable_partition(order.begin(), order.end(),
                        [](const Parts::value_type *p) { return p->first == ContentTypesPart; });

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
  for (const Parts::value_type *part : order) {
    const QByteArray &bytes = part->second;
    zip_source_t *source =
        zip_source_buffer(z.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source)
      throw failed(SaveStep::Write, zip_get_error(z.get()));
    const zip_int64_t index =
        zip_file_add(z.get(), part->first.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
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
  for (const DetailColumnSpec &spec : detailColumnSchema())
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
    out += xmlEscaped(text);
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
void fillCheckSheet(QByteArray &sheet, const QList<QStringList> &rows) {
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
            " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xmlEscaped(text) + "</t></is></c>";
    }
    out += "</row>";
  }
  replaceMark(sheet, CheckRowsMark, out, CheckSheetPart);
  // The used range takes in the segment rows.
  replaceMark(sheet, CheckDimension,
              "<dimension ref=\"A1:H" + QByteArray::number(CheckHeadingRows + rows.size()) + "\"/>",
              CheckSheetPart);
}

// Where the one `mark` of `part` is; a part without it is a broken template.
qsizetype markPosition(const QByteArray &part, const QByteArray &mark, const QString &partName) {
  const qsizetype at = part.indexOf(mark);
  if (at < 0)
    throw AppError(QStringLiteral("程序中的计算表模板已损坏：%1 缺少 %2")
                       .arg(partName, QString::fromUtf8(mark)));
  return at;
}

void fillParts(Parts &parts, const CalcWorkbookData &data) {
  const int segments = int(data.gridRows.size());
  const auto &schema = detailColumnSchema();

  // The string table: the fixed strings, then material, diameter and number of each segment.
  QByteArray &strings = partOf(parts, SharedStringsPart);
  const std::vector<Piece> stringPieces = compileFragment(partOf(parts, RowStringsPart));
  replaceMark(strings, StringCountMark, QByteArray::number(FixedStrings + 3 * segments),
              SharedStringsPart);
  replaceMark(strings, ReturnPeriodMark, xmlEscaped(data.returnPeriodText), SharedStringsPart);
  replaceMark(strings, FormulaMark, xmlEscaped(data.formulaText), SharedStringsPart);
  replaceMark(strings, RegionMark,
              xmlEscaped(QStringLiteral("%1-%2   ").arg(data.province, data.city)),
              SharedStringsPart);
  replaceMark(strings, MaterialMark, xmlEscaped(data.defaultMaterial), SharedStringsPart);

  // The sheet: one row per segment under the headings.
  QByteArray &sheet = partOf(parts, SheetPart);
  const std::vector<Piece> sheetPieces = compileFragment(partOf(parts, RowSheetPart));
  const QByteArray lastRow = QByteArray::number(HeadingRows + segments);
  // The used range and the print area take in the segment rows: a printed sheet of the headings
  // alone would leave out every result.
  sheet.replace(QByteArrayLiteral("<dimension ref=\"A1:AC13\"/>"),
                "<dimension ref=\"A1:AC" + lastRow + "\"/>");

  // Both parts are written from the start to their row mark, then each segment's rows into both
  // (its texts made once and dropped again), then the rest: no table of every segment's texts
  // and no second copy of the rows is held on the way.
  const qsizetype stringsAt = markPosition(strings, RowStringsMark, SharedStringsPart);
  const qsizetype sheetAt = markPosition(sheet, RowSheetMark, SheetPart);
  QByteArray stringsOut = strings.left(stringsAt);
  QByteArray sheetOut;
  sheetOut.reserve(sheet.size() + qsizetype(segments) * 1400);
  sheetOut += QByteArrayView(sheet).first(sheetAt);
  SegmentTexts texts;
  texts.escaped.resize(DetailGridColumns);
  for (int i = 0; i < segments; ++i) {
    texts.cells = data.gridRows.at(i);
    for (const DetailColumnSpec &spec : schema)
      if (spec.inWorkbook())
        texts.escaped[size_t(spec.id)] = xmlEscaped(texts.cells.value(spec.id));
    appendRow(stringsOut, stringPieces, texts, i + 1);
    appendRow(sheetOut, sheetPieces, texts, i + 1);
  }
  stringsOut += QByteArrayView(strings).sliced(stringsAt + RowStringsMark.size());
  sheetOut += QByteArrayView(sheet).sliced(sheetAt + RowSheetMark.size());
  strings = std::move(stringsOut);
  sheet = std::move(sheetOut);
  parts.erase(RowStringsPart);
  parts.erase(RowSheetPart);

  partOf(parts, WorkbookPart)
      .replace(QByteArrayLiteral("Sheet1!$A$1:$T$13"), "Sheet1!$A$1:$T$" + lastRow);

  fillCheckSheet(partOf(parts, CheckSheetPart), data.checkRows);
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

QByteArray xmlEscaped(const QString &text) {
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

QList<QStringList> calcWorkbookGridRows(const DetailCalcState &state, bool calcByInner) {
  QList<QStringList> rows;
  rows.reserve(qsizetype(state.DetailCalcList.size()));
  for (size_t i = 0; i < state.DetailCalcList.size(); ++i) {
    QStringList row{segmentName(int(i))};
    row += detailGridRowTexts(state.DetailCalcList[i], calcByInner);
    rows << row;
  }
  return rows;
}

QStringList calcWorkbookCheckHeaders() {
  return {QStringLiteral("管段编号"),        QStringLiteral("支管汇水面积（ha）"),
          QStringLiteral("支管径流系数Ψ"),   QStringLiteral("支管流量（L/s）"),
          QStringLiteral("附加流量（L/s）"), QStringLiteral("设计流量Q（L/s）"),
          QStringLiteral("规范校核"),        QStringLiteral("不符合项与说明")};
}

CalcWorkbookData calcWorkbookDataOf(const DetailCalcState &chain, bool calcByInner,
                                    const PipeTypeLookup &pipeTypeOf) {
  CalcWorkbookData data;
  data.gridRows = calcWorkbookGridRows(chain, calcByInner);
  data.returnPeriodText = chainReturnPeriodText(chain);
  data.formulaText = chainFormulaSummary(chain);
  data.province = chain.province;
  data.city = chain.city;
  const auto &list = chain.DetailCalcList;
  for (int i = 0; i < static_cast<int>(list.size()); ++i) {
    const TDetailCalcData &s = list[size_t(i)];
    const QStringList &grid = data.gridRows.at(i);
    const QString material = s.D_管道材质.trimmed();
    const StandardChecks::PipeKind pipe = isDitchMaterial(material) || !pipeTypeOf
                                              ? StandardChecks::PipeKind()
                                              : pipeTypeOf(material);
    const DetailCheckCell check = detailGridCheckText(list, i, pipe);
    // A segment without a branch shows 0 for it, so that its flow adds up on the sheet as well.
    const bool branch = !isDetailZero(s.D_支管汇水面积_ha);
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

QString checkCalcWorkbookChain(const DetailCalcState &chain) {
  if (chain.DetailCalcList.empty())
    return CalcWorkbookMessages::NoResults;
  if (!chain.computed)
    return CalcWorkbookMessages::NotCalculated;
  return {};
}

QStringList calcWorkbookExportRow(const QStringList &gridRow) {
  QStringList cells;
  cells.reserve(ExportCells);
  for (const DetailColumnSpec &spec : detailColumnSchema())
    if (spec.inWorkbook())
      cells << gridRow.value(spec.id);
  return cells;
}

QString calcWorkbookProposedName(const QString &province, const QString &city) {
  return QStringLiteral("%1-%2 室外详算结果.xlsx").arg(province, city);
}

QString calcWorkbookTargetName(const QString &chosen) {
  if (QFileInfo(chosen).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
    return chosen;
  return chosen + QStringLiteral(".xlsx");
}

QString exportCalcWorkbook(const CalcWorkbookData &data, const QString &target) {
  QString archive;
  try {
    Parts parts = readTemplate();
    fillParts(parts, data);
    archive = freeArchiveName(target);
    packParts(parts, archive, target);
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
