#pragma once
// Where the picture of a formula's applicability area lies: in "res" beside the program, named
// after the province alone (the municipalities), after province and a short city name, or after
// province and city.
#include <QString>
#include <QStringList>

// The names tried, in order: for each extension (.jpg, .png, .gif, .bmp) the province, then
// province-short name for every short name the city contains, then province-city.
QStringList areaPictureCandidates(const QString &exeFolder, const QString &province,
                                  const QString &city);
// The first candidate that exists as a file, or an empty text.
QString findAreaPicture(const QString &exeFolder, const QString &province, const QString &city);

// The folder the pictures are looked for in: `exeFolder` + "res/".
QString areaPictureFolder(const QString &exeFolder);
// Whether that folder exists and holds at least one picture file (.jpg, .png, .gif, .bmp): an
// installation without any can never show an area picture.
bool hasAreaPictures(const QString &exeFolder);
