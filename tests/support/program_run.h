#pragma once
// One of our programs run to its end through QProcess, for the tests that drive linsuan-cli as
// a user's script would: its exit status and both outputs, decoded as UTF-8.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace TestProcess {

struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Extra environment variables are added to the test's own environment, and those named in
// `unset` taken out of it. A program that does not finish within a minute ends the test
// program: nothing after it could be trusted.
inline Run runProgram(const QString &program, const QStringList &args,
                      const QProcessEnvironment &extra = {}, const QStringList &unset = {}) {
  QProcess p;
  if (!extra.isEmpty() || !unset.isEmpty()) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    for (const QString &name : unset)
      environment.remove(name);
    p.setProcessEnvironment(environment);
  }
  p.start(program, args);
  if (!p.waitForFinished(60000))
    qFatal("%s did not finish", qPrintable(program));
  return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

#if defined(LINSUAN_CLI_PATH) && defined(LINSUAN_DRAWING_MODULE_PATH)
// A copy of linsuan-cli at `program`, its drawing module beside it (where the program looks
// for it when it runs from a folder of its own), both for the owner only.
inline bool copyCliProgram(const QString &program) {
  const QString module = QFileInfo(program).absolutePath() + QStringLiteral("/linsuan-drawing.so");
  if (!QFile::copy(QStringLiteral(LINSUAN_CLI_PATH), program) ||
      !QFile::copy(QStringLiteral(LINSUAN_DRAWING_MODULE_PATH), module))
    return false;
  return QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::ExeOwner) &&
         QFile::setPermissions(module, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}
#endif

} // namespace TestProcess
