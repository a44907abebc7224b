#pragma once
// What the update tests share: a key pair made for the test run (no key is ever committed),
// signed zip archives made on the spot, and a loopback HTTP server with scripted answers.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <sodium.h>
#include <zip.h>

namespace UpdateFixture {

struct KeyPair {
  QByteArray publicHex;
  QByteArray secret; // 64 bytes
};

inline KeyPair makeKeyPair() {
  if (sodium_init() < 0)
    qFatal("libsodium did not initialise");
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  return {QByteArray(reinterpret_cast<const char *>(pk), sizeof pk).toHex(),
          QByteArray(reinterpret_cast<const char *>(sk), sizeof sk)};
}

// The .sig text of `data`: 128 hex digits.
inline QByteArray sign(const QByteArray &data, const KeyPair &key) {
  unsigned char sig[crypto_sign_BYTES];
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(data.constData()),
                       static_cast<unsigned long long>(data.size()),
                       reinterpret_cast<const unsigned char *>(key.secret.constData()));
  return QByteArray(reinterpret_cast<const char *>(sig), sizeof sig).toHex() + "\r\n";
}

using Entries = QList<QPair<QByteArray, QByteArray>>; // raw entry name, content

// A zip archive of the entries, in order, names stored as given.
inline QByteArray makeZip(const Entries &entries) {
  QTemporaryDir dir;
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("p.zip")));
  int error = 0;
  zip_t *z = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z)
    qFatal("zip_open failed");
  for (const auto &[name, data] : entries) {
    if (name.endsWith('/')) {
      zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t *src = zip_source_buffer(z, data.constData(), zip_uint64_t(data.size()), 0);
    zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  if (zip_close(z) != 0)
    qFatal("zip_close failed");
  QFile f(QString::fromLocal8Bit(path));
  f.open(QIODevice::ReadOnly);
  return f.readAll();
}

// The manifest of the file entries of `entries` at `version`, as the release tool writes it.
inline QByteArray manifestOf(const Entries &entries, const QByteArray &version) {
  QByteArray manifest = "linsuan-update-manifest 1\nversion " + version + '\n';
  for (const auto &[name, data] : entries)
    if (!name.endsWith('/'))
      manifest += "file " + QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() +
                  ' ' + QByteArray::number(data.size()) + ' ' + name + '\n';
  return manifest;
}

// A package of `entries` with the given manifest and manifest signature.
inline QByteArray packageWith(Entries entries, const QByteArray &manifest,
                              const QByteArray &signature) {
  entries.append({"update.manifest", manifest});
  entries.append({"update.manifest.sig", signature});
  return makeZip(entries);
}

// A package as the release tool makes it: `entries` with their manifest at `version`, signed.
inline QByteArray signedPackage(const Entries &entries, const QByteArray &version,
                                const KeyPair &key) {
  const QByteArray manifest = manifestOf(entries, version);
  return packageWith(entries, manifest, sign(manifest, key));
}

// update.ini in UTF-8 with a byte-order mark, CR LF.
inline QByteArray fileList(const QStringList &lines) {
  return QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
}

inline void writeFile(const QString &path, const QByteArray &data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
    qFatal("cannot write test file");
}

inline QByteArray readFile(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file under `folder`, as relative paths, sorted.
inline QStringList filesUnder(const QString &folder) {
  QStringList out;
  QDir dir(folder);
  const auto list =
      dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
  for (const QFileInfo &info : list) {
    if (info.isDir()) {
      for (const QString &inner : filesUnder(info.filePath()))
        out.append(info.fileName() + u'/' + inner);
      out.append(info.fileName() + u'/');
    } else {
      out.append(info.fileName());
    }
  }
  out.sort();
  return out;
}

// A loopback HTTP server with one scripted answer per path.
class LoopbackServer : public QTcpServer {
public:
  enum class Mode {
    Answer,    // status line, headers and the whole body, then close
    Stall,     // read the request and never answer
    Truncate,  // announce the body's length, send half of it, close
    Redirect,  // 302 to `body` (a path on this server)
    DripStall, // send the headers and a first part of the body, then nothing more
  };
  struct Route {
    Mode mode = Mode::Answer;
    QByteArray body;
    int status = 200;
  };

  LoopbackServer() {
    if (!listen(QHostAddress::LocalHost, 0))
      qFatal("cannot listen on loopback");
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket *socket = nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
      }
    });
  }

  QString url(const QString &path) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
  }
  void route(const QString &path, Route r) { m_routes.insert(path, std::move(r)); }
  // The raw request heads received, in order.
  const QList<QByteArray> &requests() const { return m_requests; }

private:
  void serve(QTcpSocket *socket) {
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
      return;
    const QByteArray head = buffer.left(end);
    buffer.clear();
    m_requests.append(head);
    const QByteArray path = head.split(' ').value(1);
    const auto it = m_routes.constFind(QUrl::fromPercentEncoding(path));
    if (it == m_routes.constEnd()) {
      respond(socket, 404, "not found", -1);
      return;
    }
    const Route &r = *it;
    switch (r.mode) {
    case Mode::Answer:
      respond(socket, r.status, r.body, -1);
      break;
    case Mode::Stall:
      break;
    case Mode::Truncate:
      respond(socket, 200, r.body.left(r.body.size() / 2), r.body.size());
      break;
    case Mode::Redirect:
      socket->write("HTTP/1.1 302 Found\r\nLocation: " + r.body +
                    "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
      socket->flush();
      socket->disconnectFromHost();
      break;
    case Mode::DripStall:
      socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(r.body.size()) +
                    "\r\nConnection: close\r\n\r\n" + r.body.left(r.body.size() / 2));
      socket->flush();
      break;
    }
  }

  static void respond(QTcpSocket *socket, int status, const QByteArray &body, qint64 announced) {
    socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " +
                  QByteArray::number(announced >= 0 ? announced : body.size()) +
                  "\r\nConnection: close\r\n\r\n" + body);
    socket->flush();
    socket->disconnectFromHost();
  }

  QHash<QString, Route> m_routes;
  QHash<QTcpSocket *, QByteArray> m_buffers;
  QList<QByteArray> m_requests;
};

} // namespace UpdateFixture
