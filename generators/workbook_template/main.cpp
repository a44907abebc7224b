// linsuan_workbook_template: packs a folder into a zip archive, every file under its path
// relative to the folder, compressed with deflate.
//
//   linsuan_workbook_template --input FOLDER --output ARCHIVE.zip
//
// The entries are written in a fixed order ([Content_Types].xml first, as spreadsheet programs
// write it, then the others by path) with a fixed time stamp, so the same parts always give the
// same bytes.
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStringList>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &message) {
  throw std::runtime_error(message.toStdString());
}

QStringList partsOf(const QString &folder) {
  const QDir root(folder);
  if (!root.exists())
    fail(QStringLiteral("no folder %1").arg(folder));
  QStringList parts;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext())
    parts << root.relativeFilePath(it.next());
  const QString contentTypes = QStringLiteral("[Content_Types].xml");
  std::sort(parts.begin(), parts.end(), [&contentTypes](const QString &a, const QString &b) {
    if ((a == contentTypes) != (b == contentTypes))
      return a == contentTypes;
    return a < b;
  });
  if (parts.isEmpty())
    fail(QStringLiteral("%1 holds no file").arg(folder));
  return parts;
}

void pack(const QString &folder, const QString &output) {
  const QStringList parts = partsOf(folder);
  QFile::remove(output);
  int error = 0;
  zip_t *z = zip_open(QFile::encodeName(output).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!z)
    fail(QStringLiteral("cannot create %1 (libzip error %2)").arg(output).arg(error));
  // 2026-01-01 00:00 UTC: any fixed time will do.
  const time_t stamp = 1767225600;
  for (const QString &part : parts) {
    QFile file(QDir(folder).filePath(part));
    if (!file.open(QIODevice::ReadOnly)) {
      zip_discard(z);
      fail(QStringLiteral("cannot read %1").arg(file.fileName()));
    }
    const QByteArray data = file.readAll();
    // libzip frees the copy when the archive is written.
    void *copy = std::malloc(std::max<size_t>(1, size_t(data.size())));
    if (!copy) {
      zip_discard(z);
      fail(QStringLiteral("out of memory"));
    }
    std::memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t *src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
    const zip_int64_t index =
        src ? zip_file_add(z, part.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      if (src)
        zip_source_free(src);
      const QString why = QString::fromLocal8Bit(zip_strerror(z));
      zip_discard(z);
      fail(QStringLiteral("cannot add %1: %2").arg(part, why));
    }
    zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    zip_file_set_mtime(z, zip_uint64_t(index), stamp, 0);
  }
  if (zip_close(z) != 0) {
    const QString why = QString::fromLocal8Bit(zip_strerror(z));
    zip_discard(z);
    fail(QStringLiteral("cannot write %1: %2").arg(output, why));
  }
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const qsizetype in = args.indexOf(QStringLiteral("--input"));
  const qsizetype out = args.indexOf(QStringLiteral("--output"));
  if (in < 0 || out < 0 || in + 1 >= args.size() || out + 1 >= args.size()) {
    std::fprintf(stderr, "usage: linsuan_workbook_template --input FOLDER --output ARCHIVE.zip\n");
    return 2;
  }
  try {
    pack(args.at(in + 1), args.at(out + 1));
  } catch (const std::exception &e) {
    std::fprintf(stderr, "linsuan_workbook_template: %s\n", e.what());
    return 1;
  }
  return 0;
}
