#pragma once
// Reads a zip package (a written workbook) back for a test: every entry by its name.
#include <QByteArray>
#include <QFile>
#include <QMap>
#include <QString>
#include <zip.h>

namespace TestZip {

// Every entry of a zip archive by name; QFAIL-style errors as an empty map.
inline QMap<QString, QByteArray> readZip(const QString &path, QString *error = nullptr) {
  QMap<QString, QByteArray> entries;
  int code = 0;
  zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
  if (!z) {
    if (error)
      *error = QStringLiteral("zip_open error %1").arg(code);
    return entries;
  }
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    if (st.comp_method != ZIP_CM_DEFLATE && error)
      *error = QStringLiteral("%1 is not deflated").arg(QString::fromUtf8(st.name));
    zip_file_t *f = zip_fopen_index(z, zip_uint64_t(i), 0);
    QByteArray data(qsizetype(st.size), '\0');
    const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
    if (f)
      zip_fclose(f);
    if (got != zip_int64_t(st.size) && error)
      *error = QStringLiteral("%1 cannot be read").arg(QString::fromUtf8(st.name));
    entries.insert(QString::fromUtf8(st.name), data);
  }
  zip_discard(z);
  return entries;
}

} // namespace TestZip
