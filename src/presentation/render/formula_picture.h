#pragma once
// The formula picture for reports: the five texts of the formula panel drawn as a fraction on a
// white 24-bit image, and written as BMP, JPEG or PNG. The window's 保存公式图片 and linsuan-cli's
// picture command both draw through here, so the two give the same file for the same formula.
#include "engine/formula_expression.h"

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

// Where each text of the picture goes. Every width and height is a text measure in pixels of
// the font in force; the divisions truncate toward zero.
struct FormulaPictureLayout {
  int numeratorWidth = 0;                        // T, at 20 points
  int baseWidth = 0;                             // D1, at 20 points
  int exponentWidth = 0;                         // D2, at 16 points
  int fractionWidth = 0;                         // W = max(T, D1 + D2)
  int leftWidth = 0;                             // L: the left side followed by a blank
  int rightWidth = 0;                            // R: a blank followed by the unit
  int width = 0;                                 // L + W + R + 8
  int height = 0;                                // numerator height + base height + 8
  QPoint left, numerator, base, exponent, right; // top-left corner of each text
  QPoint ruleFrom, ruleTo;
};

// "微软雅黑" at the given points, as pixels of a 96-dpi screen so that the picture has the same
// size wherever it is drawn; the CJK sans face of the system stands in where the face is missing.
QFont formulaPictureFont(int points);

FormulaPictureLayout formulaPictureLayout(const FormulaPanelTexts &texts);

// The saved picture is the layout drawn at three times its pixels and marked 288 dpi: it prints
// at the layout's size (a 329-px-wide formula stays 8.7 cm wide in a report) but sharp.
inline constexpr int FormulaPictureScale = 3;
// The picture at `scale` times the layout's pixels (1: the layout's own pixels).
QImage drawFormulaPicture(const FormulaPanelTexts &texts, int scale = FormulaPictureScale);

// Writes the picture in the format of the path's extension (.bmp, .jpg, .png, any case), through
// a temporary file beside it (common/file_saving): an existing file is replaced only by a complete
// picture. False when the extension names none of them or the file cannot be written; `error`,
// when given, then receives the text to show (what failed, where, why, the old file unchanged).
bool saveFormulaPicture(const FormulaPanelTexts &texts, const QString &path,
                        QString *error = nullptr);

// The file types a formula picture is saved as, in the order the save dialog offers them.
enum class FormulaPictureFormat { Bmp, Jpg, Png };

// The name the save dialog proposes: 暴雨强度公式(province-city-formula) with .bmp, .jpg or .png.
QString proposedFormulaPictureName(const QString &province, const QString &city,
                                   const QString &formulaItem, FormulaPictureFormat format);
// The suffix of a format ("bmp", "jpg", "png").
QString formulaPictureSuffix(FormulaPictureFormat format);
// The path with its extension replaced by the one of the file type the user chose in the end.
QString withPictureSuffix(const QString &path, const QString &suffix);
