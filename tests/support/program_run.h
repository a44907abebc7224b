#pragma once
// One of our programs run to its end through QProcess, for the tests that drive linsuan-cli as
// a user's script would: its exit status and both outputs, decoded as UTF-8.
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

} // namespace TestProcess
