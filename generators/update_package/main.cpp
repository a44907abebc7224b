// linsuan_update_package: makes the signing key pair and the signed update packages of 霖算.
//
//   linsuan_update_package keygen SECRET_KEY_FILE
//       writes a new secret key (128 hex digits, readable by the owner only; refuses to
//       overwrite) and prints the public key for the build setting LINSUAN_UPDATE_PUBLIC_KEY.
//   linsuan_update_package pack --key SECRET_KEY_FILE --version 2.36 --url PACKAGE_URL
//                               [--notes NOTES.txt] --output OUT_DIR FILES_DIR
//       packs every file under FILES_DIR (paths relative to the program folder; FILES_DIR and
//       OUT_DIR may be relative to the working folder) with the update.ini that lists them and
//       the signed manifest, and writes into OUT_DIR:
//         update.zip      the package (file names in UTF-8). It holds "update.manifest" (the
//                         version and the SHA-256 and size of every other file) and
//                         "update.manifest.sig" (its Ed25519 signature, 128 hex digits); the
//                         program installs only a package whose manifest verifies, whose signed
//                         version is newer than its own and whose files match the manifest.
//         update.txt      the answer of the update service: version, address, the lines of
//                         NOTES.txt (UTF-8), and the end mark "@@@@".
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <sodium.h>
#include <zip.h>

#include <cstdio>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &message) {
  throw std::runtime_error(message.toStdString());
}

QByteArray readAll(const QString &path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly))
    fail(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
  return f.readAll();
}

void writeAll(const QString &path, const QByteArray &data) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit())
    fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray readSecretKey(const QString &path) {
  const QByteArray hex = readAll(path).trimmed();
  const QByteArray key = QByteArray::fromHex(hex);
  if (hex.size() != 2 * crypto_sign_SECRETKEYBYTES || key.toHex() != hex.toLower())
    fail(QStringLiteral("%1 is not a secret key (128 hex digits)").arg(path));
  return key;
}

QByteArray publicKeyOf(const QByteArray &secret) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  crypto_sign_ed25519_sk_to_pk(pk, reinterpret_cast<const unsigned char *>(secret.constData()));
  return QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toHex();
}

int keygen(const QString &path) {
  if (QFile::exists(path))
    fail(QStringLiteral("%1 exists; a key is never overwritten").arg(path));
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  QFile f(path);
  // Created readable by the owner only, before the key is written into it.
  if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner))
    fail(QStringLiteral("cannot create %1").arg(path));
  const QByteArray hex = QByteArray(reinterpret_cast<const char *>(sk), sizeof sk).toHex() + "\n";
  sodium_memzero(sk, sizeof sk);
  if (f.write(hex) != hex.size() || !f.flush())
    fail(QStringLiteral("cannot write %1").arg(path));
  std::printf("%s\n",
              QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toHex().constData());
  return 0;
}

// A line of what is new, as the service's answer reads it: quoted when it holds "|" or starts
// with a quote.
QString answerField(const QString &line) {
  if (!line.contains(u'|') && !line.startsWith(u'"'))
    return line;
  QString quoted = line;
  quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
  return u'"' + quoted + u'"';
}

int pack(const QStringList &args) {
  QString keyFile, version, url, notes, output, root;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    const auto value = [&]() -> QString {
      if (i + 1 >= args.size())
        fail(QStringLiteral("missing value of %1").arg(a));
      return args[++i];
    };
    if (a == QStringLiteral("--key"))
      keyFile = value();
    else if (a == QStringLiteral("--version"))
      version = value();
    else if (a == QStringLiteral("--url"))
      url = value();
    else if (a == QStringLiteral("--notes"))
      notes = value();
    else if (a == QStringLiteral("--output"))
      output = value();
    else if (a.startsWith(QStringLiteral("--")))
      fail(QStringLiteral("unknown option %1").arg(a));
    else if (root.isEmpty())
      root = a;
    else
      fail(QStringLiteral("one folder of files only"));
  }
  if (keyFile.isEmpty() || version.isEmpty() || url.isEmpty() || output.isEmpty() || root.isEmpty())
    fail(QStringLiteral("pack needs --key, --version, --url, --output and the folder of files"));
  version = version.trimmed();
  bool ok = false;
  version.toDouble(&ok);
  if (!ok || version.contains(u','))
    fail(QStringLiteral("the version must be a decimal number such as 2.36"));
  if (!url.startsWith(QStringLiteral("http://")) && !url.startsWith(QStringLiteral("https://")))
    fail(QStringLiteral("the package address must be an http or https address"));
  const QByteArray secret = readSecretKey(keyFile);

  // The files, relative to the program folder, in a stable order; update.ini is written here.
  // The folder is made absolute first: relative to a relative folder, the iterator's paths
  // would come out with the folder's name twice.
  root = QFileInfo(root).absoluteFilePath();
  if (!QFileInfo(root).isDir())
    fail(QStringLiteral("%1 is not a folder").arg(root));
  QStringList files;
  const QDir rootDir(root);
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = rootDir.relativeFilePath(it.next());
    if (relative.compare(QStringLiteral("update.ini"), Qt::CaseInsensitive) == 0)
      continue;
    if (relative == QStringLiteral("update.manifest") ||
        relative == QStringLiteral("update.manifest.sig"))
      fail(QStringLiteral("%1 is a name the package itself uses").arg(relative));
    files.append(relative);
  }
  if (files.isEmpty())
    fail(QStringLiteral("%1 holds no files").arg(root));
  files.sort();
  QStringList listLines;
  for (const QString &f : files)
    listLines.append(QDir::toNativeSeparators(f).replace(u'/', u'\\'));
  // The list names itself, so that installing it leaves the staging folder empty.
  listLines.append(QStringLiteral("update.ini"));
  const QByteArray fileList =
      "\xEF\xBB\xBF" + listLines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";

  QDir().mkpath(output);
  const QString zipPath = QDir(output).filePath(QStringLiteral("update.zip"));
  QFile::remove(zipPath);
  int error = 0;
  zip_t *z = zip_open(QFile::encodeName(zipPath).constData(), ZIP_CREATE | ZIP_EXCL, &error);
  if (!z)
    fail(QStringLiteral("cannot create %1").arg(zipPath));
  QList<QByteArray> contents; // kept alive until the archive is closed
  contents.append(fileList);
  const auto add = [&](const QString &name, const QByteArray &data) {
    zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    if (!src || zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0)
      fail(QStringLiteral("cannot add %1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(z))));
  };
  // The manifest: the version and the hash and size of every file, which the signature covers.
  QByteArray manifest = "linsuan-update-manifest 1\nversion " + version.toUtf8() + '\n';
  const auto list = [&](const QString &name, const QByteArray &data) {
    manifest += "file " + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + ' ' +
                QByteArray::number(data.size()) + ' ' + name.toUtf8() + '\n';
  };
  add(QStringLiteral("update.ini"), contents.last());
  list(QStringLiteral("update.ini"), contents.last());
  for (const QString &f : files) {
    contents.append(readAll(rootDir.filePath(f)));
    add(f, contents.last());
    list(f, contents.last());
  }
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(manifest.constData()),
                       static_cast<unsigned long long>(manifest.size()),
                       reinterpret_cast<const unsigned char *>(secret.constData()));
  contents.append(manifest);
  add(QStringLiteral("update.manifest"), contents.last());
  contents.append(QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toHex() + "\r\n");
  add(QStringLiteral("update.manifest.sig"), contents.last());
  if (zip_close(z) != 0)
    fail(QStringLiteral("cannot write %1: %2")
             .arg(zipPath, QString::fromLocal8Bit(zip_strerror(z))));
  // A signature beside the package from an earlier release would only mislead.
  QFile::remove(zipPath + QStringLiteral(".sig"));

  QStringList answer{version, url};
  if (!notes.isEmpty()) {
    QString text = QString::fromUtf8(readAll(notes));
    if (text.startsWith(QChar(0xFEFF)))
      text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The service's answer ends at the first "@@@@"; notes holding it would be cut there.
    if (text.contains(QStringLiteral("@@@@")))
      fail(QStringLiteral("the notes must not contain \"@@@@\", which ends the answer"));
    for (const QString &line : text.split(u'\n', Qt::KeepEmptyParts))
      answer.append(answerField(line));
    while (answer.size() > 2 && answer.last().isEmpty())
      answer.removeLast();
  }
  writeAll(QDir(output).filePath(QStringLiteral("update.txt")),
           (answer.join(QStringLiteral("\r\n")) + QStringLiteral("@@@@")).toUtf8());

  std::printf("%s\n",
              QStringLiteral("packed %1 files into %2; signed with public key %3")
                  .arg(files.size())
                  .arg(QDir::toNativeSeparators(zipPath), QString::fromLatin1(publicKeyOf(secret)))
                  .toUtf8()
                  .constData());
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = QCoreApplication::arguments().mid(1);
  try {
    if (sodium_init() < 0)
      fail(QStringLiteral("libsodium did not initialise"));
    if (args.size() == 2 && args[0] == QStringLiteral("keygen"))
      return keygen(args[1]);
    if (!args.isEmpty() && args[0] == QStringLiteral("pack"))
      return pack(args.mid(1));
    std::fputs("usage: linsuan_update_package keygen SECRET_KEY_FILE\n"
               "       linsuan_update_package pack --key SECRET_KEY_FILE --version V --url URL "
               "[--notes NOTES.txt] --output OUT_DIR FILES_DIR\n",
               stderr);
    return 2;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "linsuan_update_package: %s\n", e.what());
    return 1;
  }
}
