#include "hydraulics/pipe_catalogue.h"

#include "catalogue/formula_database.h"
#include "common/number_format.h"
#include "hydraulics/custom_pipe_file.h"

#include <QFileInfo>
#include <QSet>

QStringList splitPipeList(const QString &text) {
  if (text.isEmpty())
    return {};
  return text.split(u'|');
}

namespace {
PipeRecord recordOf(const PipeRow &row) {
  PipeRecord record;
  record.diameters = splitPipeList(row.diameter);
  record.innerDiameters = splitPipeList(row.innerDiameter);
  record.prefix = row.prefix;
  record.roughness = row.crudeRadio;
  record.pipeType = row.pipeType;
  return record;
}

PipeRecord recordOf(const CustomPipeSection &section) {
  PipeRecord record;
  record.diameters = splitPipeList(section.diameters);
  record.innerDiameters = splitPipeList(section.innerDiameters);
  record.prefix = section.prefix;
  double n = 0;
  record.roughness = parseNumber(section.crudeRadio, n) ? n : 0.0;
  record.pipeType = section.pipeType;
  record.dataProblem = checkCustomPipeData(section);
  return record;
}
} // namespace

PipeCatalogue::PipeCatalogue(FormulaDatabase &db, QString customFilePath)
    : m_db(db), m_customFilePath(std::move(customFilePath)) {}

void PipeCatalogue::ensureTable() {
  if (m_tableRead)
    return;
  const QList<PipeRow> rows = m_db.pipes(); // throws while the database is not open
  m_tableNames.clear();
  m_tableRecords.clear();
  for (const PipeRow &row : rows) {
    m_tableNames.append(row.pipeName);
    if (!m_tableRecords.contains(row.pipeName))
      m_tableRecords.insert(row.pipeName, recordOf(row));
  }
  m_tableRead = true;
  m_namesCurrent = false;
}

PipeCatalogue::Hold::Hold(PipeCatalogue &catalogue) : m_catalogue(catalogue) {
  m_catalogue.refreshCustomFile();
  ++m_catalogue.m_holds;
}

PipeCatalogue::Hold::~Hold() {
  --m_catalogue.m_holds;
}

void PipeCatalogue::refreshCustomFile() {
  if (m_holds > 0 && m_customRead)
    return;
  const QFileInfo info(m_customFilePath);
  const bool exists = info.isFile();
  const qint64 size = exists ? info.size() : -1;
  const qint64 modified = exists ? info.lastModified().toMSecsSinceEpoch() : 0;
  if (m_customRead && exists == m_customExists && size == m_customSize &&
      modified == m_customModified)
    return;

  const CustomPipeFile file = readCustomPipeFile(m_customFilePath);
  m_customExists = exists;
  m_customSize = size;
  m_customModified = modified;
  m_customProblem = file.problem;
  m_customEncoding = file.encoding;
  m_customByteOrderMark = file.byteOrderMark;
  m_sectionNames.clear();
  m_sectionNames.reserve(file.sections.size());
  m_customRecords.clear();
  m_customRecords.reserve(file.sections.size());
  for (const CustomPipeSection &section : file.sections) {
    m_sectionNames.append(section.name);
    m_customRecords.insert(section.name, recordOf(section)); // a later section replaces
  }
  m_customRead = true;
  m_namesCurrent = false;
}

QStringList PipeCatalogue::pipeNames() {
  ensureTable();
  refreshCustomFile();
  if (!m_namesCurrent) {
    m_names = m_tableNames;
    addCustomPipeNames(m_names, m_sectionNames);
    m_namesCurrent = true;
  }
  return m_names;
}

PipeRecord PipeCatalogue::GetPipeRecord(const QString &name) {
  refreshCustomFile();
  // The custom file answers first, so a section overrides the table even before the table
  // could be read.
  if (const auto it = m_customRecords.constFind(name); it != m_customRecords.cend())
    return *it;
  ensureTable();
  return m_tableRecords.value(name);
}

QString PipeCatalogue::customFileProblem() {
  refreshCustomFile();
  return m_customProblem;
}

TextEncoding PipeCatalogue::customFileEncoding() {
  refreshCustomFile();
  return m_customEncoding;
}

bool PipeCatalogue::customFileByteOrderMark() {
  refreshCustomFile();
  return m_customByteOrderMark;
}

void addCustomPipeNames(QStringList &names, const QStringList &sectionNames) {
  // One case-folded set instead of a case-insensitive search of the list per section, which
  // made a large file cost time quadratic in its sections.
  QSet<QString> listed;
  listed.reserve(names.size() + sectionNames.size());
  for (const QString &name : std::as_const(names))
    listed.insert(name.toCaseFolded());
  // Last to first: new materials appear in the reverse of their file order.
  for (auto it = sectionNames.crbegin(); it != sectionNames.crend(); ++it) {
    const QString folded = it->toCaseFolded();
    if (!listed.contains(folded)) {
      listed.insert(folded);
      names.append(*it);
    }
  }
}

StandpipeResult findStandpipe(FormulaDatabase &db, const QString &pipeType, double flowLs) {
  StandpipeResult result;
  // The database rounds the flow to two decimals on its decimal digits.
  if (const auto row = db.standpipe(pipeType, flowLs)) {
    result.found = true;
    result.text = row->pre + row->diameter;
    result.flow = row->flow;
  }
  return result;
}

double extractNumber(const QString &text, bool fromStart) {
  auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
  auto inRun = [&](QChar c) { return isDigit(c) || c == u'.'; };
  const qsizetype n = text.size();
  qsizetype first = -1;
  qsizetype last = -1;
  if (fromStart) {
    for (qsizetype i = 0; i < n && first < 0; ++i)
      if (isDigit(text[i]))
        first = i;
    if (first < 0)
      return 0;
    last = first;
    while (last + 1 < n && inRun(text[last + 1]))
      ++last;
  } else {
    for (qsizetype i = n - 1; i >= 0 && last < 0; --i)
      if (isDigit(text[i]))
        last = i;
    if (last < 0)
      return 0;
    first = last;
    while (first > 0 && inRun(text[first - 1]))
      --first;
  }
  return requireNumber(text.mid(first, last - first + 1).trimmed());
}
