#pragma once
// The small page language of the hint pictures and its drawing (see hint_pictures.txt).
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

struct HintLine {
  enum class Kind { Heading, Body, Note, TableRow, Ditch, Gap };
  Kind kind = Kind::Body;
  QString text;
  QStringList cells; // TableRow
};

struct HintPicture {
  int tag = 0;
  QSize size;
  QList<HintLine> lines;
};

// Empty `error` on success; otherwise the line that could not be read.
QList<HintPicture> parseHintPictures(const QString &text, QString *error);
// The picture at its size; `problem` says what did not fit.
QImage drawHintPicture(const HintPicture &picture, QString *problem);
