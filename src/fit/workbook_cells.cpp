#include "fit/workbook_cells.h"

#include "common/app_error.h"
#include "common/number_format.h"
#include "common/text_file.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <memory>
#include <zip.h>

namespace {

// An entry's cap: the worksheets of a table or of records are far below it.
constexpr zip_uint64_t MaximumEntryBytes = 64u << 20;

struct ArchiveCloser {
  void operator()(zip_t *archive) const { zip_discard(archive); }
};

QByteArray entry(zip_t *archive, const char *name, bool required, const QString &file) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat(archive, name, 0, &stat) != 0) {
    if (required)
      throw AppError(QStringLiteral("%1不是可读的 Excel 工作簿（缺少 %2）。")
                         .arg(file, QString::fromLatin1(name)));
    return {};
  }
  if (stat.size > MaximumEntryBytes)
    throw AppError(QStringLiteral("%1的 %2 过大。").arg(file, QString::fromLatin1(name)));
  zip_file_t *f = zip_fopen(archive, name, 0);
  if (!f)
    throw AppError(QStringLiteral("%1无法读取（%2）。").arg(file, QString::fromLatin1(name)));
  QByteArray bytes(qsizetype(stat.size), '\0');
  const zip_int64_t read = zip_fread(f, bytes.data(), stat.size);
  zip_fclose(f);
  if (read < 0 || zip_uint64_t(read) != stat.size)
    throw AppError(QStringLiteral("%1无法读取（%2）。").arg(file, QString::fromLatin1(name)));
  return bytes;
}

// "B12" → column 1 (0-based); -1 when the reference is not a cell's.
int columnOf(QStringView reference) {
  int column = 0, letters = 0;
  for (QChar c : reference) {
    if (c >= u'A' && c <= u'Z') {
      column = column * 26 + (c.unicode() - u'A' + 1);
      ++letters;
    } else {
      break;
    }
  }
  return letters == 0 || letters > 3 ? -1 : column - 1;
}

QStringList sharedStrings(const QByteArray &xml) {
  QStringList strings;
  QXmlStreamReader reader(xml);
  QString current;
  bool inItem = false;
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
      inItem = true;
      current.clear();
    } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
      strings.append(current);
      inItem = false;
    } else if (inItem && reader.isStartElement() && reader.name() == QLatin1String("t")) {
      current += reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  return strings;
}

QString firstSheetName(zip_t *archive, const QString &file) {
  // The first sheet of the workbook in its order, through its relationship.
  const QByteArray workbook = entry(archive, "xl/workbook.xml", true, file);
  QXmlStreamReader reader(workbook);
  QString relation;
  while (!reader.atEnd() && relation.isEmpty()) {
    reader.readNext();
    if (reader.isStartElement() && reader.name() == QLatin1String("sheet"))
      for (const QXmlStreamAttribute &a : reader.attributes())
        if (a.name() == QLatin1String("id"))
          relation = a.value().toString();
  }
  const QByteArray rels = entry(archive, "xl/_rels/workbook.xml.rels", false, file);
  QXmlStreamReader relations(rels);
  while (!relation.isEmpty() && !relations.atEnd()) {
    relations.readNext();
    if (relations.isStartElement() && relations.name() == QLatin1String("Relationship") &&
        relations.attributes().value(QLatin1String("Id")) == relation) {
      QString target = relations.attributes().value(QLatin1String("Target")).toString();
      if (target.startsWith(u'/'))
        target.remove(0, 1);
      else
        target.prepend(QStringLiteral("xl/"));
      // Only a worksheet inside xl/ is read.
      if (target.startsWith(QLatin1String("xl/worksheets/")) &&
          !target.contains(QLatin1String("..")))
        return target;
    }
  }
  return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

QString readWorkbookAsText(const QString &path) {
  const QString file = QStringLiteral("“%1”").arg(QFileInfo(path).fileName());
  int error = 0;
  std::unique_ptr<zip_t, ArchiveCloser> archive(
      zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error));
  if (!archive)
    throw AppError(QStringLiteral("%1无法打开，或不是 Excel 工作簿(.xlsx)。").arg(file));
  const QStringList strings =
      sharedStrings(entry(archive.get(), "xl/sharedStrings.xml", false, file));
  const QByteArray sheet =
      entry(archive.get(), firstSheetName(archive.get(), file).toUtf8().constData(), true, file);

  QMap<int, QMap<int, QString>> cells;
  QXmlStreamReader reader(sheet);
  int row = -1, column = -1;
  QString type;
  while (!reader.atEnd()) {
    reader.readNext();
    if (!reader.isStartElement())
      continue;
    if (reader.name() == QLatin1String("row")) {
      bool ok = false;
      const int r = reader.attributes().value(QLatin1String("r")).toInt(&ok);
      row = ok ? r - 1 : row + 1;
      column = -1;
    } else if (reader.name() == QLatin1String("c")) {
      const int c = columnOf(reader.attributes().value(QLatin1String("r")));
      column = c >= 0 ? c : column + 1;
      type = reader.attributes().value(QLatin1String("t")).toString();
    } else if (reader.name() == QLatin1String("v") && row >= 0 && column >= 0) {
      const QString v = reader.readElementText();
      if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = v.toInt(&ok);
        cells[row][column] =
            ok && index >= 0 && index < strings.size() ? strings[index] : QString();
      } else {
        cells[row][column] = v;
      }
    } else if (reader.name() == QLatin1String("is") && row >= 0 && column >= 0) {
      cells[row][column] = reader.readElementText(QXmlStreamReader::IncludeChildElements);
    }
  }
  if (reader.hasError())
    throw AppError(QStringLiteral("%1的工作表无法读取：%2").arg(file, reader.errorString()));
  QString text;
  for (auto r = cells.cbegin(); r != cells.cend(); ++r) {
    QStringList fields;
    for (auto c = r.value().cbegin(); c != r.value().cend(); ++c) {
      while (fields.size() < c.key())
        fields.append(QString());
      // A tab inside a cell would split it.
      fields.append(QString(c.value()).replace(u'\t', u' ').replace(u'\n', u' '));
    }
    text += fields.join(u'\t') + u'\n';
  }
  return text;
}

namespace {

QString columnName(int column) {
  QString name;
  for (int c = column + 1; c > 0; c = (c - 1) / 26)
    name.prepend(QChar(u'A' + (c - 1) % 26));
  return name;
}

QByteArray escaped(const QString &text) {
  return text.toHtmlEscaped().toUtf8();
}

} // namespace

void writeTableWorkbook(const QString &path, const QList<QStringList> &rows) {
  QByteArray sheet =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<sheetData>";
  for (int r = 0; r < rows.size(); ++r) {
    sheet += "<row r=\"" + QByteArray::number(r + 1) + "\">";
    for (int c = 0; c < rows[r].size(); ++c) {
      const QByteArray ref = (columnName(c) + QString::number(r + 1)).toLatin1();
      double value = 0;
      if (parseNumber(rows[r][c], value))
        sheet += "<c r=\"" + ref + "\"><v>" + QByteArray::number(value, 'g', 15) + "</v></c>";
      else
        sheet +=
            "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(rows[r][c]) + "</t></is></c>";
    }
    sheet += "</row>";
  }
  sheet += "</sheetData></worksheet>";
  const QList<std::pair<const char *, QByteArray>> parts = {
      {"[Content_Types].xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
       "<Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
       "<Override PartName=\"/xl/workbook.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/"
       ">"
       "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
       "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
       "</Types>"},
      {"_rels/.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
       "officeDocument\" Target=\"xl/workbook.xml\"/>"
       "</Relationships>"},
      {"xl/workbook.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
       "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
       "<sheets><sheet name=\"" +
           escaped(QStringLiteral("查算表")) +
           "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" "
       "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
       "Target=\"worksheets/sheet1.xml\"/>"
       "</Relationships>"},
      {"xl/worksheets/sheet1.xml", sheet},
  };
  // Built in a folder of its own, then written over the target in one step.
  QTemporaryDir folder;
  if (!folder.isValid())
    throw AppError(QStringLiteral("无法建立临时文件夹，工作簿未保存。"));
  const QString zipPath = folder.filePath(QStringLiteral("table.xlsx"));
  int error = 0;
  zip_t *archive =
      zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive)
    throw AppError(QStringLiteral("工作簿无法建立。"));
  for (const auto &[name, bytes] : parts) {
    zip_source_t *source =
        zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
    if (!source || zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8) < 0) {
      if (source)
        zip_source_free(source);
      zip_discard(archive);
      throw AppError(QStringLiteral("工作簿无法建立。"));
    }
  }
  if (zip_close(archive) != 0) {
    zip_discard(archive);
    throw AppError(QStringLiteral("工作簿无法写入。"));
  }
  QFile file(zipPath);
  if (!file.open(QIODevice::ReadOnly))
    throw AppError(QStringLiteral("工作簿无法写入。"));
  writeFileAtomically(path, file.readAll());
}
