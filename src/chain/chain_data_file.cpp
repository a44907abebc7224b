/*
 * Reads and writes the chain's data file. The file is a header line with the marker and a version,
 * then name=value settings, the segment count, and one "k=" record per segment whose fields are
 * separated by '|'. Writing gives version 1.30, or 1.40 when the chain has elevation data; 1.40
 * adds seven elevation settings and two ground fields per record. Reading upgrades older files in
 * memory step by step (1.00 → 1.10 → 1.20 → 1.30) and then reads settings and records through one
 * NamedLines index. Every problem is an AppError, which readDetailDataLines turns into a Failed
 * load carrying its text.
 */
#include "chain/chain_data_file.h"

#include "build_settings.h"
#include "chain/chain_elevation.h"
#include "chain/chain_grid.h"
#include "chain/chain_segment_limits.h"
#include "common/app_error.h"
#include "common/number_format.h"
#include "common/quoted_fields.h"
#include "common/text_file.h"
#include "hydraulics/ditch_hydraulics.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <array>
#include <variant>

namespace {

const QString Marker = QStringLiteral("室外详细计算文件");
const QString VersionWord = QStringLiteral("版本号");
const QStringList KnownVersions = {QStringLiteral("1.00"), QStringLiteral("1.10"),
                                   QStringLiteral("1.20"), QStringLiteral("1.30"),
                                   QStringLiteral("1.40")};

namespace Name {
const QString Province = QStringLiteral("省");
const QString City = QStringLiteral("市");
const QString RepeatYear = QStringLiteral("重现期");
const QString StormTime = QStringLiteral("地面集水时间t1");
const QString PipeMaterial = QStringLiteral("默认管道材质");
const QString CalcByInner = QStringLiteral("按内径计算");
const QString DefaultSlope = QStringLiteral("默认坡度");
const QString SegmentCount = QStringLiteral("管段数");
// The elevation settings of version 1.40.
const QString ElevationStart = QStringLiteral("起点标高方式");
const QString ElevationStartValue = QStringLiteral("起点标高值");
const QString Connection = QStringLiteral("管道衔接");
const QString Cover = QStringLiteral("最小覆土位置");
const QString TypedCover = QStringLiteral("最小覆土");
const QString DropLimit = QStringLiteral("跌水井限值");
const QString BurialLimit = QStringLiteral("埋深限值");
} // namespace Name

// The words of the elevation settings in a file.
const QStringList StartWords = {QStringLiteral("最小覆土"), QStringLiteral("埋深"),
                                QStringLiteral("管内底标高")};
const QStringList ConnectionWords = {QStringLiteral("管顶平接"), QStringLiteral("水面平接")};
const QStringList CoverWords = {QStringLiteral("车行道下"), QStringLiteral("人行道下"),
                                QStringLiteral("自定")};
const QString GroundStartLabel = QStringLiteral("起点地面标高");
const QString GroundEndLabel = QStringLiteral("终点地面标高");

// The fields of the record text, in the file's order. Their names (in the messages about them)
// are those of the column schema.
const SegmentMember RecordFields[DetailRecordFields] = {
    &TDetailCalcData::D_管段长度_m,      &TDetailCalcData::D_本段汇水面积_ha,
    &TDetailCalcData::D_转输汇水面积_ha, &TDetailCalcData::D_重现期_y,
    &TDetailCalcData::D_汇流时间_min,    &TDetailCalcData::D_管内时间_min,
    &TDetailCalcData::D_暴雨强度_lsha,   &TDetailCalcData::D_本段径流系数,
    &TDetailCalcData::D_综合径流系数,    &TDetailCalcData::D_单位流量lsha,
    &TDetailCalcData::D_附加流量_ls,     &TDetailCalcData::D_设计流量_ls,
    &TDetailCalcData::D_管道材质,        &TDetailCalcData::D_粗糙系数,
    &TDetailCalcData::D_沟底宽_m,        &TDetailCalcData::D_沟深度_m,
    &TDetailCalcData::D_沟边坡系数,      &TDetailCalcData::D_管径前缀,
    &TDetailCalcData::D_管径mm,          &TDetailCalcData::D_内径mm,
    &TDetailCalcData::D_坡度千分之,      &TDetailCalcData::D_流速_ms,
    &TDetailCalcData::D_排水能力_ls,     &TDetailCalcData::D_管道坡降_m,
    &TDetailCalcData::D_支管汇水面积_ha, &TDetailCalcData::D_支管径流系数,
    &TDetailCalcData::D_支管设计流量_ls, &TDetailCalcData::D_支管降雨历时_min,
};

const std::array<QString, DetailRecordFields> &recordLabels() {
  // Built once on first use from the schema's labels, so parsing does not rebuild them per field.
  static const std::array<QString, DetailRecordFields> labels = [] {
    std::array<QString, DetailRecordFields> names;
    for (int i = 0; i < DetailRecordFields; ++i)
      names[size_t(i)] = detailFieldLabel(RecordFields[i]);
    return names;
  }();
  return labels;
}

// A text field as the reader takes it back whole.
QString recordText(const QString &text) {
  // Quoting is needed only when the text holds the separator or starts with a quote; inner quotes
  // are doubled, so A|B is written "A|B" and read back as one field.
  if (!text.contains(u'|') && !text.startsWith(u'"'))
    return text;
  return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

double fieldNumber(const QString &text, const QString &label) {
  double value = 0;
  // `label` names the field in the message; the offending text is quoted as an excerpt of at most
  // 40 characters.
  if (!parseNumber(text, value))
    throw AppError(QStringLiteral("%1“%2”不是有效的数值").arg(label, quotedExcerpt(text, 40)));
  return value;
}

// The lines found by their name (the text before the first "="), compared without regard to
// letter case; the first line of a name counts.
class NamedLines {
public:
  explicit NamedLines(const QStringList &lines) {
    for (int i = 0; i < lines.size(); ++i) {
      // A line without '=' is not indexed; the key keeps any blanks before the '=', so " 4" is a
      // different name from "4".
      const qsizetype eq = lines[i].indexOf(u'=');
      if (eq < 0)
        continue;
      const QString key = lines[i].left(eq).toCaseFolded();
      // Only the first line of a name is kept: a later duplicate never overrides it.
      if (!m_index.contains(key))
        m_index.insert(key, i);
    }
  }
  // The line index of `name`, or -1.
  int find(const QString &name) const { return m_index.value(name.toCaseFolded(), -1); }

private:
  QHash<QString, int> m_index;
};

QString valueOf(const QString &line) {
  // The callers pass only indexed lines, which always have an '='.
  return line.mid(line.indexOf(u'=') + 1);
}

// The version the header names: "版本号1.30" counts, "版本号1.301" or "版本号1.30.2" does not.
QString headerVersion(const QString &header) {
  for (const QString &v : KnownVersions) {
    const QString marker = VersionWord + v;
    // Every occurrence of a marker is tried, so "版本号1.301 … 版本号1.30" still yields 1.30 from its
    // second place; versions are tried in KnownVersions order.
    for (qsizetype at = header.indexOf(marker); at >= 0; at = header.indexOf(marker, at + 1)) {
      const qsizetype end = at + marker.size();
      const QChar next = end < header.size() ? header[end] : QChar();
      if (!next.isDigit() && next != u'.')
        return v;
    }
  }
  return {};
}

// A field longer than the limit is refused before it is read further.
void checkFieldSizes(const QStringList &fields, const QString &where) {
  for (qsizetype i = 0; i < fields.size(); ++i)
    if (fields[i].size() > DetailFileLimits::MaxFieldChars)
      throw AppError(QStringLiteral("%1第%2个数据有%3个字符，超过了%4个字符的上限")
                         .arg(where)
                         .arg(i + 1)
                         .arg(fields[i].size())
                         .arg(DetailFileLimits::MaxFieldChars));
}

// The number of entries of a column line, counted before it is split.
void checkColumnEntries(const QString &line, int lineNumber) {
  // A column line starts with its label, so n commas mean n segment entries; more commas than
  // MaxSegments are refused before splitting.
  if (line.count(u',') > DetailFileLimits::MaxSegments)
    throw AppError(QStringLiteral("数据文件第%1行的数据超过%2个管段，超过了本程序的上限")
                       .arg(lineNumber)
                       .arg(DetailFileLimits::MaxSegments));
}

// Where a read is in the file, for its error texts. Lines of a file that was upgraded from the
// column layout are built in memory; their numbers mean nothing to the user.
struct Reader {
  QStringList &lines;
  bool realLineNumbers = true;

  QString where(int index) const {
    // A negative index, or any line of an upgraded file, gives the placeless "数据文件中".
    return realLineNumbers && index >= 0 ? QStringLiteral("数据文件第%1行：").arg(index + 1)
                                         : QStringLiteral("数据文件中");
  }
  [[noreturn]] void fail(int index, const QString &what) const {
    throw AppError(where(index) + what);
  }
  // The value of the named line, or empty when there is none.
  QString value(const NamedLines &named, const QString &name) const {
    // A missing line gives an empty text, not an error; only province, city and default material
    // are read this way.
    const int i = named.find(name);
    if (i < 0)
      return {};
    const QString text = valueOf(lines[i]);
    if (text.size() > DetailFileLimits::MaxFieldChars)
      fail(i, QStringLiteral("%1有%2个字符，超过了%3个字符的上限")
                  .arg(name)
                  .arg(text.size())
                  .arg(DetailFileLimits::MaxFieldChars));
    return text;
  }
  int requireLine(const NamedLines &named, const QString &name) const {
    const int i = named.find(name);
    if (i < 0)
      throw AppError(QStringLiteral("数据文件中没有“%1=”一行").arg(name));
    return i;
  }
  double number(const NamedLines &named, const QString &name) const {
    const int i = requireLine(named, name);
    const QString text = valueOf(lines[i]);
    double v = 0;
    if (!parseNumber(text, v))
      fail(i, QStringLiteral("%1“%2”不是有效的数值").arg(name, quotedExcerpt(text, 40)));
    return v;
  }
  bool boolean(const NamedLines &named, const QString &name) const {
    const int i = requireLine(named, name);
    const QString text = valueOf(lines[i]);
    double v = 0;
    // A number is tried first, so "-1" (what the writer puts for true), "1" and "0" work; only
    // then "true" or "false" in any letter case.
    if (parseNumber(text, v))
      return v != 0;
    const QString word = text.trimmed();
    if (word.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
      return true;
    if (word.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
      return false;
    fail(i, QStringLiteral("%1“%2”不是有效的逻辑值").arg(name, quotedExcerpt(text, 40)));
  }
  // One of `words`, as its index.
  int word(const NamedLines &named, const QString &name, const QStringList &words) const {
    const int i = requireLine(named, name);
    const QString text = valueOf(lines[i]).trimmed();
    // The trimmed value must match a word exactly, letter case included; its index is the enum
    // value the caller casts to.
    const qsizetype at = words.indexOf(text);
    if (at < 0)
      fail(i, QStringLiteral("%1“%2”应为%3之一")
                  .arg(name, quotedExcerpt(text, 40), words.join(QStringLiteral("、"))));
    return int(at);
  }
  // A number of the elevation settings within its limits.
  double elevationNumber(const NamedLines &named, const QString &name, ElevationField field) const {
    const double v = number(named, name);
    // The allowed range depends on `field`; for the start value the caller picks the field from
    // the start mode.
    const QString problem = elevationValueProblem(field, v);
    if (!problem.isEmpty())
      fail(requireLine(named, name), name + problem);
    return v;
  }
  int count(const NamedLines &named) const {
    const int i = requireLine(named, Name::SegmentCount);
    const QString text = valueOf(lines[i]);
    bool ok = false;
    // The trimmed text must be a whole number: " 12 " is 12, but "12.0" and "-1" are refused.
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0)
      fail(i,
           QStringLiteral("%1“%2”不是有效的整数").arg(Name::SegmentCount, quotedExcerpt(text, 40)));
    if (n > DetailFileLimits::MaxSegments)
      fail(
          i,
          QStringLiteral("管段数%1超过了本程序的上限%2").arg(n).arg(DetailFileLimits::MaxSegments));
    return n;
  }
};

// 1.00 → 1.10: the additional-flow column, all zeros, goes in as line 13.
void upgradeFrom100(QStringList &lines) {
  if (lines.size() < 20)
    throw AppError(QStringLiteral("数据文件只有%1行，版本号1.00的文件应有20行").arg(lines.size()));
  checkColumnEntries(lines[2], 3);
  const qsizetype entries = splitQuotedFields(lines[2], u',').size();
  QStringList column{QStringLiteral("附加流量L/s")};
  for (qsizetype k = 1; k < entries; ++k)
    column << QStringLiteral("0");
  lines.insert(12, column.join(u','));
  lines[0].replace(VersionWord + QStringLiteral("1.00"), VersionWord + QStringLiteral("1.10"));
}

// A cell of the column layout: it held the grid's text, which is empty for a zero.
QString cellNumber(const QString &cell) {
  // Applies to grid-text cells only; texts such as material and prefix are taken as they stand.
  return cell.trimmed().isEmpty() ? QStringLiteral("0") : cell;
}

// 1.10 → 1.20: the 19 column lines become the settings and one record per segment.
void upgradeFrom110(QStringList &lines, bool from100) {
  // After upgradeFrom100 there is one line more than the file had, hence size() − 1 in the 1.00
  // message.
  if (lines.size() < 21)
    throw AppError(
        from100 ? QStringLiteral("数据文件只有%1行，版本号1.00的文件应有20行").arg(lines.size() - 1)
                : QStringLiteral("数据文件只有%1行，版本号1.10的文件应有21行").arg(lines.size()));
  std::vector<QStringList> columns;
  columns.reserve(19);
  // The file's own line number of a column, for the messages.
  const auto fileLine = [from100](int column) {
    const int line = column + 3;
    return from100 && line > 13 ? line - 1 : line;
  };
  for (int line = 2; line < 21; ++line) {
    checkColumnEntries(lines[line], fileLine(line - 2));
    columns.push_back(splitQuotedFields(lines[line], u','));
    checkFieldSizes(columns.back(), QStringLiteral("数据文件第%1行").arg(fileLine(line - 2)));
  }
  // The segment count is the first column's entries less its label.
  const qsizetype n = columns[0].size() - 1;
  for (int c = 0; c < 19; ++c) {
    // The additional-flow column of a 1.00 file was made to fit.
    if (columns[c].size() - 1 < std::max<qsizetype>(n, 1))
      throw AppError(QStringLiteral("数据文件第%1行只有%2个数据，少于%3个")
                         .arg(fileLine(c))
                         .arg(std::max<qsizetype>(columns[c].size() - 1, 0))
                         .arg(std::max<qsizetype>(n, 1)));
  }
  // Takes a column's file line (3 is the first column) and the 1-based segment k, which skips the
  // label at index 0.
  const auto entry = [&columns](int line, qsizetype k) { return columns[line - 3][k]; };

  QStringList rebuilt;
  QString header = lines[0];
  header.replace(VersionWord + QStringLiteral("1.10"), VersionWord + QStringLiteral("1.20"));
  rebuilt << header << Name::Province + u'=' << Name::City + u'='
          << Name::RepeatYear + u'=' + cellNumber(entry(6, 1))
          << Name::StormTime + u'=' + cellNumber(entry(7, 1)) << Name::PipeMaterial + u'='
          << Name::CalcByInner + QStringLiteral("=-1")
          << Name::DefaultSlope + u'=' + cellNumber(entry(18, 1))
          << Name::SegmentCount + u'=' + QString::number(n);
  for (qsizetype k = 1; k <= n; ++k) {
    QStringList f;
    for (int line = 3; line <= 14; ++line)
      f << cellNumber(entry(line, k));
    const QString material = entry(15, k);
    const QString diameter = entry(16, k);
    const QString inner = entry(17, k);
    if (isDitchMaterial(material)) {
      // A ditch cell holds its kind, then " n=" with the roughness and, for a trapezoid, " m="
      // with the side slope; the kind is the text before " n=".
      const qsizetype at = material.indexOf(QStringLiteral(" n="));
      f << (at < 0 ? material : material.left(at));
      // The roughness runs to the next blank: a trapezoid's cell goes on with " m=".
      f << extractBetween(material, QStringLiteral("n="), QStringLiteral(" "));
      // For a ditch the diameter column held the bottom width B.
      f << cellNumber(diameter);
      if (inner.trimmed().isEmpty()) {
        f << QStringLiteral("0");
      } else {
        // The inner cell held B×H; the part after × is the depth, and a cell without × is taken
        // whole as the depth.
        const qsizetype times = inner.indexOf(QChar(0x00D7));
        f << (times < 0 ? inner : inner.mid(times + 1));
      }
      f << (isTrapezoidDitch(material)
                ? extractBetween(material, QStringLiteral("m="), QStringLiteral(" "))
                : QStringLiteral("0"));
      // A ditch has no pipe prefix, diameter or inner diameter.
      f << QString() << QStringLiteral("0") << QStringLiteral("0");
    } else {
      // A pipe has no ditch numbers: roughness, B, H and m are written as zero.
      f << material << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("0")
        << QStringLiteral("0");
      // DN300 is the prefix DN and the diameter 300.
      QString prefix, digits;
      // Digits and '.' anywhere go to the number and all else to the prefix, so "DN300" gives DN
      // and 300, and an empty cell gives no prefix and "0".
      for (const QChar c : diameter)
        ((c >= u'0' && c <= u'9') || c == u'.' ? digits : prefix) += c;
      f << prefix << cellNumber(digits) << cellNumber(inner);
    }
    for (int line = 18; line <= 21; ++line)
      f << cellNumber(entry(line, k));
    // Records become "k=" lines numbered from 1, the names NamedLines finds.
    rebuilt << QString::number(k) + u'=' + f.join(u'|');
  }
  lines = rebuilt;
}

} // namespace

QString DetailDataToText(const TDetailCalcData &data) {
  QStringList fields;
  fields.reserve(DetailRecordFields);
  for (const SegmentMember &f : RecordFields) {
    // Numbers go through formatGeneral and texts through recordText; the ground fields are not
    // part of a record text and are appended by detailDataLines.
    if (const auto *number = std::get_if<double TDetailCalcData::*>(&f))
      fields << formatGeneral(data.**number);
    else
      fields << recordText(data.*std::get<QString TDetailCalcData::*>(f));
  }
  return fields.join(u'|');
}

QStringList detailRecordFieldLabels() {
  const auto &labels = recordLabels();
  return QStringList(labels.begin(), labels.end());
}

namespace {

// A ground elevation field of a 1.40 record: empty for unknown.
std::optional<double> groundField(const QString &text, const QString &label) {
  // A blank field means the elevation is unknown; any other text must be a number within the
  // ground range.
  if (text.trimmed().isEmpty())
    return std::nullopt;
  const double value = fieldNumber(text, label);
  const QString problem = elevationValueProblem(ElevationField::Ground, value);
  if (!problem.isEmpty())
    throw AppError(label + problem);
  return value;
}

void recordFromText(TDetailCalcData &data, const QString &text, bool withGround) {
  const QStringList fields = splitQuotedFields(text, u'|');
  checkFieldSizes(fields, QString());
  // `expected` only names the count in messages; extra fields beyond it are ignored.
  const int expected = withGround ? DetailRecordFieldsWithGround : DetailRecordFields;
  // The common fields are read first, so a 1.40 record short of its ground fields fails only after
  // they parse.
  for (int i = 0; i < DetailRecordFields; ++i) {
    if (i >= fields.size())
      throw AppError(QStringLiteral("数据只有%1个，应有%2个").arg(fields.size()).arg(expected));
    const SegmentMember &f = RecordFields[i];
    if (const auto *number = std::get_if<double TDetailCalcData::*>(&f))
      data.**number = fieldNumber(fields[i], recordLabels()[size_t(i)]);
    else
      data.*std::get<QString TDetailCalcData::*>(f) = fields[i];
  }
  if (!withGround)
    return;
  if (fields.size() < DetailRecordFieldsWithGround)
    throw AppError(QStringLiteral("数据只有%1个，应有%2个").arg(fields.size()).arg(expected));
  data.D_起点地面标高_m = groundField(fields[DetailRecordFields], GroundStartLabel);
  data.D_终点地面标高_m = groundField(fields[DetailRecordFields + 1], GroundEndLabel);
}

QString groundText(const std::optional<double> &ground) {
  return ground ? formatGeneral(*ground) : QString();
}

} // namespace

void detailDataFromText(TDetailCalcData &data, const QString &text) {
  recordFromText(data, text, false);
}

QStringList detailDataLines(const DetailFileSettings &s,
                            const std::vector<TDetailCalcData> &segments,
                            const ChainElevationSettings &elevation) {
  // The version follows the data: without elevation inputs a 1.30 file is written, with no
  // elevation settings and no ground fields.
  const bool withElevation = hasElevationData(segments, elevation);
  QStringList lines;
  lines.reserve(static_cast<qsizetype>(segments.size()) + 16);
  lines << Marker + QStringLiteral("，") + VersionWord +
               (withElevation ? QStringLiteral("1.40，") : QStringLiteral("1.30，")) +
               QString::fromUtf8(BuildSettings::WebAddress);
  lines << Name::Province + u'=' + s.province << Name::City + u'=' + s.city
        << Name::RepeatYear + u'=' + s.repeatYear << Name::StormTime + u'=' + s.stormTime
        << Name::PipeMaterial + u'=' + s.pipeMaterial
        << Name::CalcByInner + (s.calcByInner ? QStringLiteral("=-1") : QStringLiteral("=0"))
        << Name::DefaultSlope + u'=' + s.defaultSlope;
  if (withElevation)
    lines << Name::ElevationStart + u'=' + StartWords[int(elevation.start)]
          << Name::ElevationStartValue + u'=' + formatGeneral(elevation.startValue)
          << Name::Connection + u'=' + ConnectionWords[int(elevation.connection)]
          << Name::Cover + u'=' + CoverWords[int(elevation.coverPlace)]
          << Name::TypedCover + u'=' + formatGeneral(elevation.typedCover)
          << Name::DropLimit + u'=' + formatGeneral(elevation.dropLimit)
          << Name::BurialLimit + u'=' + formatGeneral(elevation.burialLimit);
  lines << Name::SegmentCount + u'=' + QString::number(segments.size());
  int k = 0;
  for (const TDetailCalcData &d : segments) {
    // Records are numbered from 1 in list order, so the reader rebuilds the same flow order.
    QString line = QString::number(++k) + u'=' + DetailDataToText(d);
    if (withElevation)
      line += u'|' + groundText(d.D_起点地面标高_m) + u'|' + groundText(d.D_终点地面标高_m);
    lines << line;
  }
  return lines;
}

void writeDetailDataFile(const QString &path, const DetailFileSettings &settings,
                         const std::vector<TDetailCalcData> &segments,
                         const ChainElevationSettings &elevation) {
  // Written in GB18030.
  writeTextFile(path, detailDataLines(settings, segments, elevation), TextEncoding::Gb18030, false);
}

DetailFileLoad readDetailDataLines(QStringList lines) {
  DetailFileLoad load;
  // A text without the marker comes back as a default-constructed load, so the caller can tell a
  // foreign file from a broken one.
  if (lines.isEmpty() || !lines[0].contains(Marker))
    return load;
  load.version = headerVersion(lines[0]);
  if (load.version.isEmpty()) {
    load.status = DetailFileLoad::Status::UnknownVersion;
    return load;
  }
  // Failed is set before the reads so any AppError leaves it; only the end of the try block sets
  // Loaded.
  load.status = DetailFileLoad::Status::Failed;
  Reader r{lines};
  try {
    QString version = load.version;
    // The line count is checked on the file's own lines, before any upgrade adds to them.
    if (lines.size() > DetailFileLimits::MaxLines)
      throw AppError(QStringLiteral("数据文件有%1行，超过了本程序%2行的上限")
                         .arg(lines.size())
                         .arg(DetailFileLimits::MaxLines));
    if (version == QStringLiteral("1.00")) {
      upgradeFrom100(lines);
      version = QStringLiteral("1.10");
    }
    if (version == QStringLiteral("1.10")) {
      upgradeFrom110(lines, load.version == QStringLiteral("1.00"));
      // The upgraded lines are built in memory, so from here on messages no longer name line
      // numbers.
      r.realLineNumbers = false;
      version = QStringLiteral("1.20");
    }
    // Line lengths are checked after the upgrades, on the lines that are actually parsed.
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].size() > DetailFileLimits::MaxLineChars)
        r.fail(i, QStringLiteral("这一行有%1个字符，超过了%2个字符的上限")
                      .arg(lines[i].size())
                      .arg(DetailFileLimits::MaxLineChars));
    const NamedLines named(lines);
    if (version == QStringLiteral("1.20")) {
      const int n = r.count(named);
      for (int k = 1; k <= n; ++k) {
        // A missing record ends this step quietly; the record loop below reports it with its
        // number.
        const int i = named.find(QString::number(k));
        if (i < 0)
          break; // reported where the records are read
        const qsizetype fields = splitQuotedFields(valueOf(lines[i]), u'|').size();
        // A 1.20 record needs 24 fields; four zeros for the branch fields are appended to it.
        if (fields < 24)
          r.fail(i, QStringLiteral("管段%1的数据只有%2个，应有24个").arg(k).arg(fields));
        lines[i] += QStringLiteral("|0|0|0|0");
      }
      version = QStringLiteral("1.30");
    }
    load.province = r.value(named, Name::Province);
    load.city = r.value(named, Name::City);
    // The settings are stored as texts reformatted from the parsed numbers, the form the inputs
    // take.
    load.repeatYear = formatSignificant(2, 2, r.number(named, Name::RepeatYear));
    load.stormTime = formatSignificant(2, 2, r.number(named, Name::StormTime));
    load.pipeMaterial = r.value(named, Name::PipeMaterial);
    load.calcByInner = r.boolean(named, Name::CalcByInner);
    load.defaultSlope = formatSignificant(3, 2, r.number(named, Name::DefaultSlope));
    const bool withGround = version == QStringLiteral("1.40");
    if (withGround) {
      ChainElevationSettings &e = load.elevation;
      e.start = ChainStart(r.word(named, Name::ElevationStart, StartWords));
      e.startValue = r.elevationNumber(named, Name::ElevationStartValue,
                                       e.start == ChainStart::Depth ? ElevationField::StartDepth
                                                                    : ElevationField::StartInvert);
      e.connection = NodeConnection(r.word(named, Name::Connection, ConnectionWords));
      e.coverPlace = CoverPlace(r.word(named, Name::Cover, CoverWords));
      e.typedCover = r.elevationNumber(named, Name::TypedCover, ElevationField::TypedCover);
      e.dropLimit = r.elevationNumber(named, Name::DropLimit, ElevationField::DropLimit);
      e.burialLimit = r.elevationNumber(named, Name::BurialLimit, ElevationField::BurialLimit);
    }
    // The count is read again after the 1.20 step, from the same named line.
    const int n = r.count(named);
    // A count smaller than the records would drop the rest without a word, and saving would
    // then write the short file.
    for (int i = 1; i < lines.size(); ++i) {
      const qsizetype eq = lines[i].indexOf(u'=');
      bool isNumber = false;
      const QString name = lines[i].left(eq);
      // eq > 0 skips lines without '=' or with an empty name; only a name that is exactly the
      // decimal text of k is compared with n.
      const int k = eq > 0 ? name.toInt(&isNumber) : 0;
      // Only a name the reader would take as a record: "4", not "+4" or " 4".
      if (isNumber && k > n && QString::number(k) == name)
        r.fail(i, QStringLiteral("有管段%1的数据，但管段数只有%2").arg(k).arg(n));
    }
    load.segments.reserve(static_cast<size_t>(n));
    for (int k = 1; k <= n; ++k) {
      const QString name = QString::number(k);
      const int i = named.find(name);
      if (i < 0)
        throw AppError(QStringLiteral("数据文件中没有管段%1的数据（“%1=”一行）").arg(k));
      TDetailCalcData data;
      // Each segment starts zeroed, so fields the record does not set keep their zero.
      initDetailCalcData(data);
      try {
        recordFromText(data, valueOf(lines[i]), withGround);
      } catch (const AppError &e) {
        // The inner message gets the segment number and the record's line.
        r.fail(i, QStringLiteral("管段%1的").arg(k) + e.message());
      }
      // A record that parses can still be refused by segmentProblem, again with its segment
      // number.
      if (const std::optional<QString> problem = segmentProblem(data))
        r.fail(i, QStringLiteral("管段%1的").arg(k) + *problem);
      load.segments.push_back(std::move(data));
    }
    load.status = DetailFileLoad::Status::Loaded;
  } catch (const AppError &e) {
    load.errorText = e.message();
  }
  return load;
}

DetailFileLoad readDetailDataFile(const QString &path) {
  // The size is known before a byte is read: a file far beyond any real project is refused
  // rather than read whole.
  const qint64 size = QFileInfo(path).size();
  if (size > DetailFileLimits::MaxFileBytes)
    throw AppError(QStringLiteral("数据文件“%1”有%2 MB，超过了本程序%3 MB的上限，未载入")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(double(size) / (1024 * 1024), 0, 'f', 1)
                       .arg(DetailFileLimits::MaxFileBytes / (1024 * 1024)));
  // The decoded text goes before the segments are made from its lines: the two are not held
  // together.
  QStringList lines = splitLines(readTextFile(path).text);
  return readDetailDataLines(std::move(lines));
}

QString defaultDetailDataFileName(const QDate &date) {
  // The date is written as eight digits: year, month, day.
  return QStringLiteral("室外详算数据") + date.toString(QStringLiteral("yyyyMMdd")) +
         QStringLiteral(".txt");
}

QString withTxtExtension(const QString &path) {
  // A dot counts as an extension only after the last separator of either kind, so "a.b/c" becomes
  // "a.b/c.txt" and "c.xlsx" becomes "c.txt".
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  const qsizetype dot = path.lastIndexOf(u'.');
  return (dot > slash ? path.left(dot) : path) + QStringLiteral(".txt");
}

void applyDetailFileInputs(const DetailFileLoad &load, const QStringList &materials,
                           CalcInputs &inputs) {
  // Only settings the file gave are applied; a material not in `materials` is ignored and the
  // current one stays.
  if (load.repeatYear)
    inputs.EditRepeatYear = *load.repeatYear;
  if (load.stormTime)
    inputs.EditStormTime = *load.stormTime;
  if (load.pipeMaterial && materials.contains(*load.pipeMaterial))
    inputs.pipeMaterial = *load.pipeMaterial;
  if (load.calcByInner)
    inputs.calcByInner = *load.calcByInner;
  if (load.defaultSlope)
    inputs.EditHengGuanPoDu = *load.defaultSlope;
}

DetailFilePlace chooseDetailFilePlace(const DetailFileLoad &load, DetailFilePlace current,
                                      const QStringList &provinces,
                                      const std::function<QStringList(const QString &)> &cities) {
  // A known province replaces the current one and resets the city to its first city, or to empty
  // when it has none.
  if (load.province && provinces.contains(*load.province)) {
    current.province = *load.province;
    current.city = cities(current.province).value(0);
  }
  // The file's city is taken only when the province now chosen lists it, whether or not the
  // province came from the file.
  if (load.city && !current.province.isEmpty() && cities(current.province).contains(*load.city))
    current.city = *load.city;
  return current;
}
