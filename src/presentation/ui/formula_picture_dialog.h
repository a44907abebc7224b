#pragma once
// 保存公式图片: the save dialog with the proposed name and the three file types, then the picture
// drawn by the render layer and opened with the desktop's program for its type.
#include "engine/formula_expression.h"
#include "presentation/render/formula_picture.h"

#include <QString>

class QWidget;

namespace FormulaPictureDialog {
// The dialog's file types, in the order of FormulaPictureFormat.
QStringList fileTypes();

// BMP1Click: proposes a name with the format's extension and that type. Returns the written path,
// or an empty text when the user cancelled or the file could not be written (said in a message
// box).
QString BMP1Click(QWidget *parent, FormulaPictureFormat format, const FormulaPanelTexts &texts,
                  const QString &province, const QString &city, const QString &formulaItem);

// After the dialog: the chosen name with the extension of the chosen type, written and opened.
QString savePicture(QWidget *parent, const FormulaPanelTexts &texts, const QString &fileName,
                    const QString &chosenType);
} // namespace FormulaPictureDialog
