#include "chain/calc_workbook.h"

#include "chain/chain_elevation_columns.h"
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
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

// A part of the package that is written in order and deflated as it comes: only its compressed
// bytes are held, never the part itself, and libzip copies them into the archive as they are
// (an entry whose data comes already deflated, with its size and CRC known, is not compressed
// again). The text is gathered in out() and handed on by flushIfFull() and finish().
class DeflatedPart {
public:
  DeflatedPart() {
    if (deflateInit2(&m_stream, Level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw std::bad_alloc();
    m_out.reserve(FlushSize + 4096);
  }
  ~DeflatedPart() {
    deflateEnd(&m_stream);
    zip_error_fini(&m_error);
  }
  DeflatedPart(const DeflatedPart &) = delete;
  DeflatedPart &operator=(const DeflatedPart &) = delete;

  QByteArray &out() { return m_out; }
  void flushIfFull() {
    if (m_out.size() >= FlushSize)
      deflateOut(Z_NO_FLUSH);
  }
  void finish() { deflateOut(Z_FINISH); }

  // A read-only libzip source of the finished part; this part must live until the archive is
  // closed.
  zip_source_t *source(zip_t *z) { return zip_source_function(z, &DeflatedPart::command, this); }

private:
  static constexpr int Level = 6; // the level the other parts are packed with
  static constexpr qsizetype FlushSize = 64 * 1024;
  static constexpr size_t ChunkSize = 256 * 1024;

  void deflateOut(int flush) {
    m_crc =
        crc32_z(m_crc, reinterpret_cast<const Bytef *>(m_out.constData()), size_t(m_out.size()));
    m_size += quint64(m_out.size());
    m_stream.next_in = reinterpret_cast<Bytef *>(m_out.data());
    m_stream.avail_in = uInt(m_out.size());
    int status = Z_OK;
    do {
      if (m_chunks.empty() || m_lastUsed == ChunkSize) {
        m_chunks.push_back(std::make_unique_for_overwrite<char[]>(ChunkSize));
        m_lastUsed = 0;
      }
      m_stream.next_out = reinterpret_cast<Bytef *>(m_chunks.back().get() + m_lastUsed);
      m_stream.avail_out = uInt(ChunkSize - m_lastUsed);
      status = deflate(&m_stream, flush);
      if (status == Z_STREAM_ERROR)
        throw AppError(QStringLiteral("计算表压缩失败"));
      m_compressedSize += ChunkSize - m_lastUsed - m_stream.avail_out;
      m_lastUsed = ChunkSize - m_stream.avail_out;
    } while (m_stream.avail_in > 0 || m_stream.avail_out == 0 ||
             (flush == Z_FINISH && status != Z_STREAM_END));
    m_out.clear();
  }

  static zip_int64_t command(void *state, void *data, zip_uint64_t length,
                             zip_source_cmd_t command) {
    auto *part = static_cast<DeflatedPart *>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
      part->m_readAt = 0;
      return 0;
    case ZIP_SOURCE_READ: {
      // From the chunk the read has reached, at most to its end.
      const size_t chunk = size_t(part->m_readAt / ChunkSize);
      const size_t offset = size_t(part->m_readAt % ChunkSize);
      const size_t filled = chunk + 1 == part->m_chunks.size() ? part->m_lastUsed : ChunkSize;
      const size_t n =
          chunk < part->m_chunks.size() ? std::min<size_t>(size_t(length), filled - offset) : 0;
      if (n > 0)
        std::memcpy(data, part->m_chunks[chunk].get() + offset, n);
      part->m_readAt += n;
      return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto *st = static_cast<zip_stat_t *>(data);
      zip_stat_init(st);
      st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
      st->size = part->m_size;
      st->comp_size = part->m_compressedSize;
      st->comp_method = ZIP_CM_DEFLATE;
      st->crc = zip_uint32_t(part->m_crc);
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&part->m_error, data, length);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&part->m_error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
    }
  }

  z_stream m_stream{};
  QByteArray m_out;
  // The compressed bytes in chunks of ChunkSize, the last one filled to m_lastUsed: no
  // reallocation on the way and no spare room beyond the last chunk.
  std::vector<std::unique_ptr<char[]>> m_chunks;
  size_t m_lastUsed = 0;
  quint64 m_compressedSize = 0;
  uLong m_crc = crc32(0, nullptr, 0);
  quint64 m_size = 0;
  quint64 m_readAt = 0;
  zip_error_t m_error{};
};

// The parts written row by row, by entry name.
using DeflatedParts = std::map<QString, std::unique_ptr<DeflatedPart>>;

// The system's error number behind a libzip error, or 0.
int systemErrorOf(zip_error_t *error) {
  return zip_error_system_type(error) == ZIP_ET_SYS ? zip_error_code_system(error) : 0;
}

// Packs the parts into a new zip archive at `archive` (deflate); [Content_Types].xml goes first,
// as spreadsheet programs write it, the others in the order of their names. libzip reads the
// parts where they are while it writes, so they must stay as they are until it has closed. A
// failure is reported as a failed save of `target`, which the archive is to become.
void packParts(const Parts &parts, const DeflatedParts &deflated, const QString &archive,
               const QString &target) {
  std::map<QString, const QByteArray *> names;
  for (const auto &[name, bytes] : parts)
    names.emplace(name, &bytes);
  for (const auto &[name, part] : deflated)
    names.emplace(name, nullptr);
  std::vector<QString> order;
  order.reserve(names.size());
  for (const auto &entry : names)
    order.push_back(entry.first);
  std::stable_partition(order.begin(), order.end(),
                        [](const QString &name) { return name == ContentTypesPart; });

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
  for (const QString &name : order) {
    const QByteArray *bytes = names.at(name);
    // A deflated part's entry takes the method of its data, so it is copied and not packed again.
    zip_source_t *source =
        bytes ? zip_source_buffer(z.get(), bytes->constData(), zip_uint64_t(bytes->size()), 0)
              : deflated.at(name)->source(z.get());
    if (!source)
      throw failed(SaveStep::Write, zip_get_error(z.get()));
    const zip_int64_t index =
        zip_file_add(z.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      throw failed(SaveStep::Write, zip_get_error(z.get()));
    }
    if (bytes && zip_set_file_compression(z.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, 6) != 0)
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

// `stringsBefore`: the segment strings of the sheets before this one in the shared string table.
void appendRow(QByteArray &out, const std::vector<Piece> &pieces, const SegmentTexts &segment,
               int segmentNumber, int stringsBefore = 0) {
  for (const Piece &p : pieces) {
    switch (p.kind) {
    case Piece::Kind::Text:
      out += p.text;
      break;
    case Piece::Kind::SheetRow:
      out += QByteArray::number(segmentNumber + HeadingRows);
      break;
    case Piece::Kind::StringIndex:
      out += QByteArray::number(3 * segmentNumber + 27 + p.arg + stringsBefore);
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

// One row of the second sheet: the cells under its two heading rows, numbers as numbers, the
// reasons one a line in a cell tall enough for them.
void appendCheckRow(QByteArray &out, const QStringList &cells, int index, int extraCells) {
  const QByteArray r = QByteArray::number(index + 1 + CheckHeadingRows);
  const qsizetype lines = std::max<qsizetype>(1, cells.value(CheckReasonCell).count(u'\n') + 1);
  out += "<row r=\"" + r + "\" spans=\"1:" + QByteArray::number(CheckCells + extraCells) +
         "\" ht=\"" + QByteArray::number(15 * lines) + "\" customHeight=\"1\">";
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
      out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + xmlEscaped(text) + "</t></is></c>";
  }
  // The elevation columns: elevations with three decimals (style 13), depths and cover with two
  // (style 11).
  for (int c = CheckCells; c < CheckCells + extraCells; ++c) {
    out += QByteArray("<c r=\"") + char('A' + c) + r + "\" s=\"" +
           (c < CheckCells + 4 ? "13" : "11") + '"';
    appendNumberCell(out, cells.value(c));
  }
  out += "</row>";
}

// The columns after the second sheet's eight (I, J, …), their headings in row 2 and their widths.
void addElevationColumns(QByteArray &sheet, const QStringList &headers) {
  QByteArray cells;
  for (int c = 0; c < int(headers.size()); ++c)
    cells += QByteArray("<c r=\"") + char('I' + c) + "2\" s=\"7\" t=\"inlineStr\"><is><t>" +
             xmlEscaped(headers[c]) + "</t></is></c>";
  replaceMark(sheet, "</row>" + CheckRowsMark, cells + "</row>" + CheckRowsMark, CheckSheetPart);
  replaceMark(sheet, QByteArrayLiteral("<row r=\"2\" spans=\"1:8\""),
              "<row r=\"2\" spans=\"1:" + QByteArray::number(CheckCells + headers.size()) + '"',
              CheckSheetPart);
  replaceMark(sheet, QByteArrayLiteral("</cols>"),
              "<col min=\"9\" max=\"" + QByteArray::number(CheckCells + headers.size()) +
                  "\" width=\"13\" customWidth=\"1\"/></cols>",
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

// The rows of the export, one segment at a time: the rows the data holds, or made from the
// chain when the export reaches the segment.
class RowSource {
public:
  explicit RowSource(const CalcWorkbookData &data) : m_data(data) {}

  int gridCount() const {
    return m_data.chain ? int(m_data.chain->DetailCalcList.size()) : int(m_data.gridRows.size());
  }
  int checkCount() const { return m_data.chain ? gridCount() : int(m_data.checkRows.size()); }
  QStringList gridRow(int i) const {
    return m_data.chain ? calcWorkbookGridRow(*m_data.chain, i, m_data.calcByInner)
                        : m_data.gridRows.at(i);
  }
  // The check row of segment i, whose grid row is `grid` when it is made from the chain.
  QStringList checkRow(int i, const QStringList &grid) const {
    if (!m_data.chain)
      return m_data.checkRows.at(i);
    QStringList row = calcWorkbookCheckRow(*m_data.chain, i, grid, m_data.pipeTypeOf);
    if (!m_data.checkExtraHeaders.isEmpty())
      row += m_data.checkExtraRows.value(i);
    return row;
  }

private:
  const CalcWorkbookData &m_data;
};

// A template part cut at its one row mark: what comes before the segments' rows and after them.
struct PartFrame {
  QByteArray head;
  QByteArray tail;
};

PartFrame cutAtMark(const QByteArray &part, const QByteArray &mark, const QString &partName) {
  const qsizetype at = markPosition(part, mark, partName);
  return {part.left(at), part.mid(at + mark.size())};
}

// Fills the template: the small parts in place, the three parts with a row per segment (the
// string table, the sheet and the second sheet) written into `deflated` segment by segment,
// each segment's texts made once, written into all three and dropped again. Nothing of every
// segment is held on the way but the compressed bytes.
void fillParts(Parts &parts, DeflatedParts &deflated, const CalcWorkbookData &data) {
  const RowSource rows(data);
  const int segments = rows.gridCount();
  const int checks = rows.checkCount();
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

  // The second sheet's used range takes in its rows.
  QByteArray &checkSheet = partOf(parts, CheckSheetPart);
  const int extraCells = int(data.checkExtraHeaders.size());
  if (extraCells > 0)
    addElevationColumns(checkSheet, data.checkExtraHeaders);
  replaceMark(checkSheet, CheckDimension,
              "<dimension ref=\"A1:" + QByteArray(1, char('A' + CheckCells + extraCells - 1)) +
                  QByteArray::number(CheckHeadingRows + checks) + "\"/>",
              CheckSheetPart);

  const PartFrame stringsFrame = cutAtMark(strings, RowStringsMark, SharedStringsPart);
  const PartFrame sheetFrame = cutAtMark(sheet, RowSheetMark, SheetPart);
  const PartFrame checkFrame = cutAtMark(checkSheet, CheckRowsMark, CheckSheetPart);
  for (const QString &name :
       {SharedStringsPart, SheetPart, CheckSheetPart, RowStringsPart, RowSheetPart})
    parts.erase(name);
  DeflatedPart &stringsOut =
      *deflated.emplace(SharedStringsPart, std::make_unique<DeflatedPart>()).first->second;
  DeflatedPart &sheetOut =
      *deflated.emplace(SheetPart, std::make_unique<DeflatedPart>()).first->second;
  DeflatedPart &checkOut =
      *deflated.emplace(CheckSheetPart, std::make_unique<DeflatedPart>()).first->second;
  stringsOut.out() += stringsFrame.head;
  sheetOut.out() += sheetFrame.head;
  checkOut.out() += checkFrame.head;

  SegmentTexts texts;
  texts.escaped.resize(DetailGridColumns);
  for (int i = 0; i < std::max(segments, checks); ++i) {
    if (i < segments) {
      texts.cells = rows.gridRow(i);
      for (const DetailColumnSpec &spec : schema)
        if (spec.inWorkbook())
          texts.escaped[size_t(spec.id)] = xmlEscaped(texts.cells.value(spec.id));
      appendRow(stringsOut.out(), stringPieces, texts, i + 1);
      appendRow(sheetOut.out(), sheetPieces, texts, i + 1);
      stringsOut.flushIfFull();
      sheetOut.flushIfFull();
    }
    if (i < checks) {
      appendCheckRow(checkOut.out(), rows.checkRow(i, texts.cells), i, extraCells);
      checkOut.flushIfFull();
    }
  }
  stringsOut.out() += stringsFrame.tail;
  sheetOut.out() += sheetFrame.tail;
  checkOut.out() += checkFrame.tail;
  stringsOut.finish();
  sheetOut.finish();
  checkOut.finish();

  partOf(parts, WorkbookPart)
      .replace(QByteArrayLiteral("Sheet1!$A$1:$T$13"), "Sheet1!$A$1:$T$" + lastRow);
}

// The texts of the chains joined: the one text when every chain has it, else each chain's with its
// name ("主线：2；支线A：5").
QString joinedChainTexts(const std::vector<CalcWorkbookChain> &chains,
                         QString CalcWorkbookData::*field) {
  QStringList distinct;
  for (const CalcWorkbookChain &c : chains)
    if (!distinct.contains(c.data.*field))
      distinct << c.data.*field;
  if (distinct.size() <= 1)
    return distinct.value(0);
  QStringList each;
  for (const CalcWorkbookChain &c : chains)
    each << QStringLiteral("%1：%2").arg(c.name, c.data.*field);
  return each.join(QStringLiteral("；"));
}

// A sheet name a spreadsheet accepts: none of []:*?/\, at most 31 characters, not empty, and not
// one of `taken` (compared without case); a repeated name gets "(2)", "(3)" ….
QString sheetNameFor(const QString &wanted, QStringList &taken) {
  QString base = wanted.trimmed();
  for (const QChar c : QStringLiteral("[]:*?/\\"))
    base.replace(c, QLatin1Char('_'));
  while (base.startsWith(QLatin1Char('\'')))
    base.remove(0, 1);
  while (base.endsWith(QLatin1Char('\'')))
    base.chop(1);
  if (base.isEmpty())
    base = QStringLiteral("管线");
  QString name = base.left(31);
  for (int n = 2; taken.contains(name, Qt::CaseInsensitive); ++n) {
    const QString suffix = QStringLiteral("(%1)").arg(n);
    name = base.left(31 - suffix.size()) + suffix;
  }
  taken << name;
  return name;
}

// A sheet name as a formula refers to it: quoted, a quote doubled.
QByteArray quotedSheetName(const QString &name) {
  return "'" + xmlEscaped(QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))) + "'";
}

// Fills the template for a network: a sheet per chain made from the template's first sheet, their
// segment strings one after the other in the shared string table, one check sheet for all, and
// the workbook's sheet list, relationships, content types and print settings to match.
void fillNetworkParts(Parts &parts, DeflatedParts &deflated,
                      const std::vector<CalcWorkbookChain> &chains, const QString &junctionRule) {
  const auto &schema = detailColumnSchema();
  std::vector<int> segmentCounts;
  int allSegments = 0;
  for (const CalcWorkbookChain &c : chains) {
    segmentCounts.push_back(RowSource(c.data).gridCount());
    allSegments += segmentCounts.back();
  }

  QByteArray &strings = partOf(parts, SharedStringsPart);
  const std::vector<Piece> stringPieces = compileFragment(partOf(parts, RowStringsPart));
  const CalcWorkbookData &main = chains.front().data;
  replaceMark(strings, StringCountMark, QByteArray::number(FixedStrings + 3 * allSegments),
              SharedStringsPart);
  replaceMark(strings, ReturnPeriodMark,
              xmlEscaped(joinedChainTexts(chains, &CalcWorkbookData::returnPeriodText)),
              SharedStringsPart);
  replaceMark(strings, FormulaMark,
              xmlEscaped(joinedChainTexts(chains, &CalcWorkbookData::formulaText)),
              SharedStringsPart);
  replaceMark(strings, RegionMark,
              xmlEscaped(QStringLiteral("%1-%2   ").arg(main.province, main.city)),
              SharedStringsPart);
  replaceMark(strings, MaterialMark, xmlEscaped(main.defaultMaterial), SharedStringsPart);

  const QByteArray sheetTemplate = partOf(parts, SheetPart);
  const std::vector<Piece> sheetPieces = compileFragment(partOf(parts, RowSheetPart));
  static const QByteArray TitleCell =
      QByteArrayLiteral("<c r=\"A1\" s=\"19\" t=\"s\"><v>0</v></c>");
  markPosition(sheetTemplate, TitleCell, SheetPart);

  // The check sheet: the elevation columns when any chain has them.
  QStringList extraHeaders;
  for (const CalcWorkbookChain &c : chains)
    if (!c.data.checkExtraHeaders.isEmpty())
      extraHeaders = c.data.checkExtraHeaders;
  const int extraCells = int(extraHeaders.size());
  int checks = 0;
  for (const CalcWorkbookChain &c : chains)
    checks += RowSource(c.data).checkCount();
  QByteArray &checkSheet = partOf(parts, CheckSheetPart);
  if (extraCells > 0)
    addElevationColumns(checkSheet, extraHeaders);
  replaceMark(checkSheet, CheckDimension,
              "<dimension ref=\"A1:" + QByteArray(1, char('A' + CheckCells + extraCells - 1)) +
                  QByteArray::number(CheckHeadingRows + checks + 1) + "\"/>",
              CheckSheetPart);

  const PartFrame stringsFrame = cutAtMark(strings, RowStringsMark, SharedStringsPart);
  const PartFrame checkFrame = cutAtMark(checkSheet, CheckRowsMark, CheckSheetPart);
  for (const QString &name :
       {SharedStringsPart, SheetPart, CheckSheetPart, RowStringsPart, RowSheetPart})
    parts.erase(name);
  DeflatedPart &stringsOut =
      *deflated.emplace(SharedStringsPart, std::make_unique<DeflatedPart>()).first->second;
  DeflatedPart &checkOut =
      *deflated.emplace(CheckSheetPart, std::make_unique<DeflatedPart>()).first->second;
  stringsOut.out() += stringsFrame.head;
  checkOut.out() += checkFrame.head;

  QStringList taken{QStringLiteral("支管与校核")};
  QByteArray sheetList;
  QByteArray names;
  QByteArray relations;
  QByteArray types;
  int stringsBefore = 0;
  int checkIndex = 0;
  SegmentTexts texts;
  texts.escaped.resize(DetailGridColumns);
  for (size_t k = 0; k < chains.size(); ++k) {
    const CalcWorkbookChain &c = chains[k];
    const RowSource rows(c.data);
    const int segments = segmentCounts[k];
    const QString sheetName = sheetNameFor(c.name, taken);
    // The main chain keeps the template's sheet1.xml; sheet2.xml stays the check sheet.
    const QByteArray file = "sheet" + QByteArray::number(k == 0 ? 1 : int(k) + 2) + ".xml";
    const QByteArray relation = "rIdChain" + QByteArray::number(int(k) + 1);
    const QByteArray lastRow = QByteArray::number(HeadingRows + segments);
    sheetList += "<sheet name=\"" + xmlEscaped(sheetName) + "\" sheetId=\"" +
                 QByteArray::number(int(k) + 10) + "\" r:id=\"" + relation + "\"/>";
    const QByteArray quoted = quotedSheetName(sheetName);
    names += "<definedName name=\"_xlnm.Print_Area\" localSheetId=\"" + QByteArray::number(int(k)) +
             "\">" + quoted + "!$A$1:$T$" + lastRow + "</definedName>";
    names += "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" +
             QByteArray::number(int(k)) + "\">" + quoted + "!$13:$13</definedName>";
    relations += "<Relationship Id=\"" + relation +
                 "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                 "worksheet\" Target=\"worksheets/" +
                 file + "\"/>";
    if (k > 0)
      types += "<Override PartName=\"/xl/worksheets/" + file +
               "\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml."
               "worksheet+xml\"/>";

    QByteArray sheet = sheetTemplate;
    sheet.replace(QByteArrayLiteral("<dimension ref=\"A1:AC13\"/>"),
                  "<dimension ref=\"A1:AC" + lastRow + "\"/>");
    if (k > 0)
      sheet.replace(QByteArrayLiteral(" tabSelected=\"1\""), QByteArray());
    // The title states the chain and where it joins.
    sheet.replace(TitleCell,
                  "<c r=\"A1\" s=\"19\" t=\"inlineStr\"><is><t>" +
                      xmlEscaped(QStringLiteral("排水管道计算表（%1）")
                                     .arg(c.junctionText.isEmpty() ? c.name : c.junctionText)) +
                      "</t></is></c>");
    const PartFrame sheetFrame = cutAtMark(sheet, RowSheetMark, SheetPart);
    DeflatedPart &sheetOut =
        *deflated
             .emplace(QStringLiteral("xl/worksheets/") + QString::fromLatin1(file),
                      std::make_unique<DeflatedPart>())
             .first->second;
    sheetOut.out() += sheetFrame.head;
    const int checkRows = rows.checkCount();
    for (int i = 0; i < std::max(segments, checkRows); ++i) {
      if (i < segments) {
        texts.cells = rows.gridRow(i);
        for (const DetailColumnSpec &spec : schema)
          if (spec.inWorkbook())
            texts.escaped[size_t(spec.id)] = xmlEscaped(texts.cells.value(spec.id));
        appendRow(stringsOut.out(), stringPieces, texts, i + 1, stringsBefore);
        appendRow(sheetOut.out(), sheetPieces, texts, i + 1, stringsBefore);
        stringsOut.flushIfFull();
        sheetOut.flushIfFull();
      }
      if (i < checkRows) {
        QStringList row = rows.checkRow(i, texts.cells);
        if (!row.isEmpty())
          row[0] = c.name + u' ' + row[0];
        while (row.size() < CheckCells + extraCells)
          row << QString();
        appendCheckRow(checkOut.out(), row, checkIndex++, extraCells);
        checkOut.flushIfFull();
      }
    }
    stringsBefore += 3 * segments;
    sheetOut.out() += sheetFrame.tail;
    sheetOut.finish();
  }
  // The rule at the junctions, under the segments, in a cell of the default style: one line that
  // runs on over the empty cells beside it.
  const QByteArray ruleRow = QByteArray::number(CheckHeadingRows + checkIndex + 1);
  checkOut.out() += "<row r=\"" + ruleRow + "\"><c r=\"A" + ruleRow + "\" t=\"inlineStr\"><is><t>" +
                    xmlEscaped(QStringLiteral("接入规则：") + junctionRule) + "</t></is></c></row>";
  stringsOut.out() += stringsFrame.tail;
  checkOut.out() += checkFrame.tail;
  stringsOut.finish();
  checkOut.finish();

  // The workbook's sheets: the chains', then the check sheet, each with its print settings.
  QByteArray &workbook = partOf(parts, WorkbookPart);
  const qsizetype sheetsAt = markPosition(workbook, "<sheets>", WorkbookPart);
  const qsizetype sheetsEnd = markPosition(workbook, "</definedNames>", WorkbookPart);
  const QByteArray checkIndexText = QByteArray::number(int(chains.size()));
  workbook.replace(sheetsAt, sheetsEnd - sheetsAt,
                   "<sheets>" + sheetList +
                       "<sheet name=\"支管与校核\" sheetId=\"5\" r:id=\"rId5\"/></sheets>"
                       "<definedNames>" +
                       names + "<definedName name=\"_xlnm.Print_Titles\" localSheetId=\"" +
                       checkIndexText + "\">'支管与校核'!$1:$2</definedName>");
  QByteArray &rels = partOf(parts, QStringLiteral("xl/_rels/workbook.xml.rels"));
  replaceMark(rels,
              QByteArrayLiteral("<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats."
                                "org/officeDocument/2006/relationships/worksheet\" "
                                "Target=\"worksheets/sheet1.xml\"/>"),
              relations, QStringLiteral("xl/_rels/workbook.xml.rels"));
  replaceMark(partOf(parts, ContentTypesPart), QByteArrayLiteral("</Types>"), types + "</Types>",
              ContentTypesPart);
  // The document's list of its sheets would name the template's: left out, it is optional.
  QByteArray &app = partOf(parts, QStringLiteral("docProps/app.xml"));
  const qsizetype pairsAt = app.indexOf("<HeadingPairs>");
  const qsizetype titlesEnd = app.indexOf("</TitlesOfParts>");
  if (pairsAt >= 0 && titlesEnd > pairsAt)
    app.remove(pairsAt, titlesEnd + qsizetype(qstrlen("</TitlesOfParts>")) - pairsAt);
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

QStringList calcWorkbookGridRow(const DetailCalcState &state, int index, bool calcByInner) {
  QStringList row{segmentName(index)};
  row += detailGridRowTexts(state.DetailCalcList[size_t(index)], calcByInner);
  return row;
}

QList<QStringList> calcWorkbookGridRows(const DetailCalcState &state, bool calcByInner) {
  QList<QStringList> rows;
  rows.reserve(qsizetype(state.DetailCalcList.size()));
  for (size_t i = 0; i < state.DetailCalcList.size(); ++i)
    rows << calcWorkbookGridRow(state, int(i), calcByInner);
  return rows;
}

QStringList calcWorkbookCheckHeaders() {
  return {QStringLiteral("管段编号"),        QStringLiteral("支管汇水面积（ha）"),
          QStringLiteral("支管径流系数Ψ"),   QStringLiteral("支管流量（L/s）"),
          QStringLiteral("附加流量（L/s）"), QStringLiteral("设计流量Q（L/s）"),
          QStringLiteral("规范校核"),        QStringLiteral("不符合项与说明")};
}

QStringList calcWorkbookCheckRow(const DetailCalcState &chain, int index, const QStringList &grid,
                                 const PipeTypeLookup &pipeTypeOf) {
  const auto &list = chain.DetailCalcList;
  const TDetailCalcData &s = list[size_t(index)];
  const QString material = s.D_管道材质.trimmed();
  const StandardChecks::PipeKind pipe =
      isDitchMaterial(material) || !pipeTypeOf ? StandardChecks::PipeKind() : pipeTypeOf(material);
  const DetailCheckCell check = detailGridCheckText(list, index, pipe);
  // A segment without a branch shows 0 for it, so that its flow adds up on the sheet as well.
  const bool branch = !isDetailZero(s.D_支管汇水面积_ha);
  return {grid.value(DetailColumn::Number),
          branch ? grid.value(DetailColumn::BranchArea) : QStringLiteral("0"),
          branch ? grid.value(DetailColumn::BranchRunoff) : QStringLiteral("0"),
          branch ? grid.value(DetailColumn::BranchFlow) : QStringLiteral("0"),
          grid.value(DetailColumn::AdditionalFlow),
          grid.value(DetailColumn::DesignFlow),
          check.text,
          check.tip};
}

CalcWorkbookData calcWorkbookDataOf(const DetailCalcState &chain, bool calcByInner,
                                    const PipeTypeLookup &pipeTypeOf) {
  CalcWorkbookData data;
  data.chain = &chain;
  data.calcByInner = calcByInner;
  data.pipeTypeOf = pipeTypeOf;
  data.returnPeriodText = chainReturnPeriodText(chain);
  data.formulaText = chainFormulaSummary(chain);
  data.province = chain.province;
  data.city = chain.city;
  // A chain with elevation inputs has its elevation columns on the second sheet, after its eight.
  if (hasElevationData(chain.DetailCalcList, chain.elevation)) {
    data.checkExtraHeaders = elevationGridHeaders();
    data.checkExtraRows = elevationTable(chain).rows;
  }
  return data;
}

void holdCalcWorkbookRows(CalcWorkbookData &data) {
  if (!data.chain)
    return;
  const RowSource rows(data);
  QList<QStringList> gridRows;
  QList<QStringList> checkRows;
  gridRows.reserve(rows.gridCount());
  checkRows.reserve(rows.checkCount());
  for (int i = 0; i < rows.gridCount(); ++i) {
    gridRows << rows.gridRow(i);
    checkRows << rows.checkRow(i, gridRows.constLast());
  }
  data.gridRows = std::move(gridRows);
  data.checkRows = std::move(checkRows);
  data.chain = nullptr;
  data.pipeTypeOf = {};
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

namespace {

// Writes the template filled by `fill` to `target` (exportCalcWorkbook).
template <typename Fill> QString exportFilled(const QString &target, Fill fill) {
  QString archive;
  try {
    Parts parts = readTemplate();
    DeflatedParts deflated;
    fill(parts, deflated);
    archive = freeArchiveName(target);
    packParts(parts, deflated, archive, target);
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

} // namespace

QString exportCalcWorkbook(const CalcWorkbookData &data, const QString &target) {
  return exportFilled(
      target, [&data](Parts &parts, DeflatedParts &deflated) { fillParts(parts, deflated, data); });
}

QString exportNetworkCalcWorkbook(const std::vector<CalcWorkbookChain> &chains,
                                  const QString &junctionRule, const QString &target) {
  if (chains.empty())
    return CalcWorkbookMessages::NoResults;
  return exportFilled(target, [&](Parts &parts, DeflatedParts &deflated) {
    fillNetworkParts(parts, deflated, chains, junctionRule);
  });
}
