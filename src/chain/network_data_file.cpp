#include "chain/network_data_file.h"

#include "chain/chain_segment_limits.h"
#include "common/app_error.h"
#include "common/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace {

const QString NetworkVersion = QStringLiteral("1.50");
const QString ChainCountName = QStringLiteral("管线数");
const QString ChainWord = QStringLiteral("管线");
const QString JunctionWord = QStringLiteral("接入");
const QString SegmentCountWord = QStringLiteral("管段数");

} // namespace

// "版本号1.50" in the header, not "版本号1.501".
bool isNetworkDataHeader(const QString &header) {
  const QString marker = QStringLiteral("版本号") + NetworkVersion;
  for (qsizetype at = header.indexOf(marker); at >= 0; at = header.indexOf(marker, at + 1)) {
    const qsizetype end = at + marker.size();
    const QChar next = end < header.size() ? header[end] : QChar();
    if (!next.isDigit() && next != u'.')
      return true;
  }
  return false;
}

namespace {

QString chainKey(int i, const QString &what = {}) {
  return ChainWord + QString::number(i) + what;
}

// The lines by their name (before the first "="); the first line of a name counts.
class Lines {
public:
  explicit Lines(const QStringList &lines) : m_lines(lines) {
    for (int i = 0; i < lines.size(); ++i) {
      const qsizetype eq = lines[i].indexOf(u'=');
      if (eq >= 0 && !m_index.contains(lines[i].left(eq)))
        m_index.insert(lines[i].left(eq), i);
    }
  }
  [[noreturn]] void fail(int index, const QString &what) const {
    throw AppError(QStringLiteral("数据文件第%1行：").arg(index + 1) + what);
  }
  int require(const QString &name) const {
    const int i = m_index.value(name, -1);
    if (i < 0)
      throw AppError(QStringLiteral("数据文件中没有“%1=”一行").arg(name));
    return i;
  }
  QString value(int index) const {
    const QString &line = m_lines[index];
    const QString text = line.mid(line.indexOf(u'=') + 1);
    if (text.size() > DetailFileLimits::MaxFieldChars)
      fail(index, QStringLiteral("数据有%1个字符，超过了%2个字符的上限")
                      .arg(text.size())
                      .arg(DetailFileLimits::MaxFieldChars));
    return text;
  }
  int count(const QString &name, int limit) const {
    const int i = require(name);
    bool ok = false;
    const int n = value(i).trimmed().toInt(&ok);
    if (!ok || n < 0)
      fail(i, QStringLiteral("%1“%2”不是有效的整数").arg(name, quotedExcerpt(value(i), 40)));
    if (n > limit)
      fail(i, QStringLiteral("%1%2超过了本程序的上限%3").arg(name).arg(n).arg(limit));
    return n;
  }

private:
  const QStringList &m_lines;
  QHash<QString, int> m_index;
};

// "j,m": chain j (1-based in the file) and its manhole m.
ChainJunction junctionOf(const Lines &lines, int index, const QString &text, int chains) {
  const QStringList parts = text.split(u',');
  bool okChain = false;
  bool okNode = false;
  const int chain = parts.size() == 2 ? parts[0].trimmed().toInt(&okChain) : 0;
  const int node = parts.size() == 2 ? parts[1].trimmed().toInt(&okNode) : 0;
  if (!okChain || !okNode)
    lines.fail(index,
               QStringLiteral("接入“%1”应为“管线序号,检查井号”").arg(quotedExcerpt(text, 40)));
  if (chain < 1 || chain > chains)
    lines.fail(index, QStringLiteral("接入的管线%1不存在（应为1～%2）").arg(chain).arg(chains));
  return {chain - 1, node};
}

void readChains(const QStringList &lines, NetworkFileLoad &load) {
  const Lines named(lines);
  const int chains = named.count(ChainCountName, NetworkFileLimits::MaxChains);
  // Records of chains or segments beyond the counts would be dropped without a word.
  QHash<int, int> counts;
  int total = 0;
  for (int i = 1; i <= chains; ++i) {
    const int n = named.count(chainKey(i, SegmentCountWord), DetailFileLimits::MaxSegments);
    total += n;
    if (total > DetailFileLimits::MaxSegments)
      named.fail(named.require(chainKey(i, SegmentCountWord)),
                 QStringLiteral("管段总数超过了本程序的上限%1").arg(DetailFileLimits::MaxSegments));
    counts.insert(i, n);
  }
  for (int i = 1; i < lines.size(); ++i) {
    const QString name = lines[i].left(lines[i].indexOf(u'='));
    const qsizetype dash = name.indexOf(u'-');
    if (dash <= 0)
      continue;
    bool okChain = false;
    bool okSegment = false;
    const int c = name.left(dash).toInt(&okChain);
    const int k = name.mid(dash + 1).toInt(&okSegment);
    if (!okChain || !okSegment || QStringLiteral("%1-%2").arg(c).arg(k) != name)
      continue;
    if (!counts.contains(c))
      named.fail(i, QStringLiteral("有管线%1的管段数据，但管线数只有%2").arg(c).arg(chains));
    if (k < 1 || k > counts.value(c))
      named.fail(i, QStringLiteral("有管线%1的管段%2的数据，但它的管段数只有%3")
                        .arg(c)
                        .arg(k)
                        .arg(counts.value(c)));
  }
  for (int i = 1; i <= chains; ++i) {
    NetworkChain chain;
    chain.name = named.value(named.require(chainKey(i))).trimmed();
    const int junctionLine = named.require(chainKey(i, JunctionWord));
    const QString junction = named.value(junctionLine).trimmed();
    if (!junction.isEmpty())
      chain.junction = junctionOf(named, junctionLine, junction, chains);
    const int n = counts.value(i);
    chain.state.DetailCalcList.reserve(size_t(n));
    for (int k = 1; k <= n; ++k) {
      const QString key = QStringLiteral("%1-%2").arg(i).arg(k);
      const int at = named.require(key);
      TDetailCalcData data;
      initDetailCalcData(data);
      const QString where = QStringLiteral("管线%1（%2）管段%3的").arg(i).arg(chain.name).arg(k);
      try {
        detailDataFromText(data, named.value(at));
      } catch (const AppError &e) {
        named.fail(at, where + e.message());
      }
      if (const std::optional<QString> problem = segmentProblem(data))
        named.fail(at, where + *problem);
      chain.state.DetailCalcList.push_back(std::move(data));
    }
    load.network.chains.push_back(std::move(chain));
  }
  const QString problem = load.network.problem();
  if (!problem.isEmpty())
    throw AppError(QStringLiteral("数据文件中") + problem);
}

} // namespace

QStringList networkDataLines(const DetailFileSettings &settings, const ChainNetwork &network) {
  if (network.isSingleChain())
    return detailDataLines(settings, network.chains.front().state.DetailCalcList,
                           network.chains.front().state.elevation);
  // The settings lines as the chain's file writes them, under a header of this version.
  QStringList lines = detailDataLines(settings, {});
  lines.removeLast(); // 管段数=0
  lines[0].replace(QStringLiteral("版本号1.30"), QStringLiteral("版本号") + NetworkVersion);
  lines << ChainCountName + u'=' + QString::number(network.chains.size());
  for (size_t c = 0; c < network.chains.size(); ++c) {
    const NetworkChain &chain = network.chains[c];
    const int i = static_cast<int>(c) + 1;
    lines << chainKey(i) + u'=' + chain.name;
    lines << chainKey(i, JunctionWord) + u'=' +
                 (chain.junction ? QStringLiteral("%1,%2")
                                       .arg(chain.junction->chain + 1)
                                       .arg(chain.junction->node)
                                 : QString());
    lines << chainKey(i, SegmentCountWord) + u'=' +
                 QString::number(chain.state.DetailCalcList.size());
    int k = 0;
    for (const TDetailCalcData &d : chain.state.DetailCalcList)
      lines << QStringLiteral("%1-%2=").arg(i).arg(++k) + DetailDataToText(d);
  }
  return lines;
}

void writeNetworkDataFile(const QString &path, const DetailFileSettings &settings,
                          const ChainNetwork &network) {
  const QString problem = network.problem();
  if (!problem.isEmpty())
    throw AppError(problem + QStringLiteral("，未保存"));
  writeTextFile(path, networkDataLines(settings, network), TextEncoding::Gb18030, false);
}

NetworkFileLoad readNetworkDataLines(QStringList lines) {
  NetworkFileLoad load;
  if (lines.isEmpty() || !isNetworkDataHeader(lines[0])) {
    load.file = readDetailDataLines(std::move(lines));
    NetworkChain main;
    main.name = NetworkTexts::MainChain;
    main.state.DetailCalcList = std::move(load.file.segments);
    main.state.elevation = load.file.elevation;
    load.file.segments.clear();
    load.network.chains.push_back(std::move(main));
    return load;
  }
  const qsizetype settingsEnd = [&lines] {
    for (qsizetype i = 1; i < lines.size(); ++i)
      if (lines[i].startsWith(ChainCountName + u'='))
        return i;
    return lines.size();
  }();
  // The settings are read by the chain's reader from the same lines, under its own version.
  QStringList settings = lines.mid(0, settingsEnd);
  settings[0].replace(QStringLiteral("版本号") + NetworkVersion, QStringLiteral("版本号1.30"));
  settings << SegmentCountWord + QStringLiteral("=0");
  load.file = readDetailDataLines(settings);
  load.file.version = NetworkVersion;
  if (load.file.status != DetailFileLoad::Status::Loaded)
    return load;
  load.file.status = DetailFileLoad::Status::Failed;
  try {
    if (lines.size() > DetailFileLimits::MaxLines)
      throw AppError(QStringLiteral("数据文件有%1行，超过了本程序%2行的上限")
                         .arg(lines.size())
                         .arg(DetailFileLimits::MaxLines));
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].size() > DetailFileLimits::MaxLineChars)
        throw AppError(QStringLiteral("数据文件第%1行有%2个字符，超过了%3个字符的上限")
                           .arg(i + 1)
                           .arg(lines[i].size())
                           .arg(DetailFileLimits::MaxLineChars));
    readChains(lines, load);
    load.file.status = DetailFileLoad::Status::Loaded;
  } catch (const AppError &e) {
    load.file.errorText = e.message();
  }
  return load;
}

NetworkFileLoad readNetworkDataFile(const QString &path) {
  const qint64 size = QFileInfo(path).size();
  if (size > DetailFileLimits::MaxFileBytes)
    throw AppError(QStringLiteral("数据文件“%1”有%2 MB，超过了本程序%3 MB的上限，未载入")
                       .arg(QDir::toNativeSeparators(path))
                       .arg(double(size) / (1024 * 1024), 0, 'f', 1)
                       .arg(DetailFileLimits::MaxFileBytes / (1024 * 1024)));
  return readNetworkDataLines(splitLines(readTextFile(path).text));
}
