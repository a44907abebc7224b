#pragma once
// The desktop's trash for a test: HOME and XDG_DATA_HOME in a folder of its own, so the trash is
// private and on the same file system as the test's targets. Both are put back on destruction.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

class PrivateTrash {
  QByteArray m_home = qgetenv("HOME");
  QByteArray m_data = qgetenv("XDG_DATA_HOME");

public:
  explicit PrivateTrash(const QString &home) {
    QDir().mkpath(home);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
  }
  ~PrivateTrash() {
    qputenv("HOME", m_home);
    if (m_data.isNull())
      qunsetenv("XDG_DATA_HOME");
    else
      qputenv("XDG_DATA_HOME", m_data);
  }
  PrivateTrash(const PrivateTrash &) = delete;
  PrivateTrash &operator=(const PrivateTrash &) = delete;
  // The trash folder of the home (files/ and info/ under it).
  static QString folder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Trash");
  }
};
