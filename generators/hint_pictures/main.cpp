// linsuan_hint_pictures: draws the ten explanation pictures of the input parameters from their
// text (hint_pictures.txt) at build time, so that a wrong word is corrected in the text, not in
// a painted image. Stops with an error when a picture's text does not fit its size.
//
//   linsuan_hint_pictures hint_pictures.txt OUTPUT_FOLDER
#include "hint_layout.h"

#include <QFile>
#include <QGuiApplication>
#include <QTextStream>
#include <cstdio>

int main(int argc, char *argv[]) {
  // Drawing needs fonts, not a screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QStringList args = QGuiApplication::arguments();
  if (args.size() != 3) {
    std::fprintf(stderr, "usage: linsuan_hint_pictures TEXT_FILE OUTPUT_FOLDER\n");
    return 2;
  }
  QFile file(args[1]);
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), qPrintable(file.errorString()));
    return 1;
  }
  QString error;
  const QList<HintPicture> pictures = parseHintPictures(QString::fromUtf8(file.readAll()), &error);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "%s: %s\n", qPrintable(args[1]), error.toUtf8().constData());
    return 1;
  }
  // Every picture is drawn, so one run names every picture that needs a correction.
  int result = 0;
  for (const HintPicture &picture : pictures) {
    QString problem;
    const QImage image = drawHintPicture(picture, &problem);
    if (!problem.isEmpty()) {
      std::fprintf(stderr, "picture %d: %s\n", picture.tag, problem.toUtf8().constData());
      result = 1;
    }
    const QString path = args[2] + QStringLiteral("/hint_%1.png").arg(picture.tag);
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return result;
}
