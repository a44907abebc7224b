#include "presentation/ui/formula_picture_dialog.h"

#include "common/ui/desktop_open.h"
#include "common/ui/file_dialogs.h"
#include "presentation/render/formula_picture.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace FormulaPictureDialog {

QStringList fileTypes() {
  return {QStringLiteral("位图文件 (*.bmp)"), QStringLiteral("JPG文件 (*.jpg)"),
          QStringLiteral("PNG文件 (*.png)")};
}

QString savePicture(QWidget *parent, const FormulaPanelTexts &texts, const QString &fileName,
                    const QString &chosenType) {
  if (fileName.trimmed().isEmpty())
    return {};
  // The mask of the chosen type without "*." names the extension the file gets.
  const QRegularExpressionMatch mask =
      QRegularExpression(QStringLiteral("\\*\\.(\\w+)")).match(chosenType);
  const QString suffix =
      mask.hasMatch() ? mask.captured(1) : formulaPictureSuffix(FormulaPictureFormat::Bmp);
  const QString path = withPictureSuffix(fileName.trimmed(), suffix);
  if (QString error; !saveFormulaPicture(texts, path, &error)) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("错误"), QStringLiteral("出错：") + error,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.exec();
    return {};
  }
  DesktopOpen::open(QUrl::fromLocalFile(path));
  return path;
}

QString BMP1Click(QWidget *parent, FormulaPictureFormat format, const FormulaPanelTexts &texts,
                  const QString &province, const QString &city, const QString &formulaItem) {
  const QStringList types = fileTypes();
  const auto index = static_cast<qsizetype>(format);
  QFileDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("FileSaveDialog1"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(types);
  dialog.selectNameFilter(types[index]);
  dialog.setDefaultSuffix(formulaPictureSuffix(format));
  const QStringList chosen =
      FileDialogs::exec(dialog, FileDialogs::Kind::FormulaPicture,
                        proposedFormulaPictureName(province, city, formulaItem, format));
  if (chosen.isEmpty())
    return {};
  return savePicture(parent, texts, chosen.front(), dialog.selectedNameFilter());
}

} // namespace FormulaPictureDialog
