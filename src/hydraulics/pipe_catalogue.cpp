#include "hydraulics/pipe_catalogue.h"

#include "catalogue/formula_database.h"
#include "common/number_format.h"
#include "hydraulics/custom_pipe_file.h"

QStringList splitPipeList(const QString &text) {
  if (text.isEmpty())
    return {};
  return text.split(u'|');
}

QStringList LoadPipeNames(FormulaDatabase &db, const QString &exeFolder) {
  QStringList names;
  const QList<PipeRow> rows = db.pipes();
  for (const PipeRow &row : rows)
    names.append(row.pipeName);
  AddCustomPipeNames(names, exeFolder);
  return names;
}

void AddCustomPipeNames(QStringList &names, const QString &exeFolder) {
  const QList<CustomPipeSection> sections = readCustomPipeFile(customPipeFilePath(exeFolder));
  // Last to first: new materials appear in the reverse of their file order.
  for (auto it = sections.crbegin(); it != sections.crend(); ++it)
    if (!names.contains(it->name, Qt::CaseInsensitive))
      names.append(it->name);
}

PipeRecord GetPipeRecord(FormulaDatabase &db, const QString &exeFolder, const QString &name) {
  PipeRecord record;
  const auto section =
      findCustomPipeSection(readCustomPipeFile(customPipeFilePath(exeFolder)), name);
  if (section) {
    record.diameters = splitPipeList(section->diameters);
    record.innerDiameters = splitPipeList(section->innerDiameters);
    record.prefix = section->prefix;
    double n = 0;
    record.roughness = parseNumber(section->crudeRadio, n) ? n : 0.0;
    record.pipeType = section->pipeType;
    return record;
  }
  if (const auto row = db.pipe(name)) {
    record.diameters = splitPipeList(row->diameter);
    record.innerDiameters = splitPipeList(row->innerDiameter);
    record.prefix = row->prefix;
    record.roughness = row->crudeRadio;
    record.pipeType = row->pipeType;
  }
  return record;
}

StandpipeResult FindStandpipe(FormulaDatabase &db, const QString &pipeType, double flowLs) {
  StandpipeResult result;
  // The database rounds the flow to two decimals on its decimal digits.
  if (const auto row = db.standpipe(pipeType, flowLs)) {
    result.found = true;
    result.text = row->pre + row->diameter;
    result.flow = row->flow;
  }
  return result;
}

double ExtractNumber(const QString &text, bool fromStart) {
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

QStringList PipeCatalogue::names() const { return LoadPipeNames(database, exeFolder); }

PipeRecord PipeCatalogue::record(const QString &name) const {
  return GetPipeRecord(database, exeFolder, name);
}
