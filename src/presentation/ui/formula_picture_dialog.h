#pragma once
// 保存公式图片: the save dialog with the proposed name and the three file types, then the picture
// drawn by the render layer and opened with the desktop's program for its type.
#include "engine/formula_expression.h"

#include <QString>

class QWidget;

namespace FormulaPictureDialog {
// The dialog's file types, in the order of the tags 1, 2, 3.
QStringList fileTypes();

// BMP1Click: tag 1, 2 or 3 proposes .bmp, .jpg or .png. Returns the written path, or an empty
// text when the user cancelled or the file could not be written (said in a message box).
QString BMP1Click(QWidget *parent, int tag, const FormulaPanelTexts &texts, const QString &province,
                  const QString &city, const QString &formulaItem);

// After the dialog: the chosen name with the extension of the chosen type, written and opened.
QString savePicture(QWidget *parent, const FormulaPanelTexts &texts, const QString &fileName,
                    const QString &chosenType);
} // namespace FormulaPictureDialog
