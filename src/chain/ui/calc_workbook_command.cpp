#include "chain/ui/calc_workbook_command.h"

#include "common/app_error.h"
#include "common/ui/file_dialogs.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

CalcWorkbookCommand::CalcWorkbookCommand(QWidget *owner) : m_owner(owner) {
  askFileName = [this](const QString &proposedName) {
    // The filters show their names only; the dialog asks before an existing file is replaced.
    return FileDialogs::getSaveFileName(
        m_owner, FileDialogs::Kind::Workbook, QStringLiteral("输出结果"), proposedName,
        QStringLiteral("EXCEL表格文件（*.xlsx）(*.xlsx);;所有文件（*.*）(*)"), nullptr,
        QFileDialog::HideNameFilterDetails);
  };
  openFile = [this](const QString &file) {
    // The workbook is written either way; say where it is when no program opens it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file)))
      QMessageBox::information(m_owner, QStringLiteral("提示"),
                               QStringLiteral("计算表已保存为“%1”，但没有程序可以打开它。")
                                   .arg(QDir::toNativeSeparators(file)));
  };
  showInfo = [this](const QString &text) {
    QMessageBox::information(m_owner, QStringLiteral("提示"), text);
  };
  showError = [this](const QString &text) {
    QMessageBox::critical(m_owner, Messages::ErrorTitle, text);
  };
}

QString CalcWorkbookCommand::run(const DetailCalcState &chain, const CalcWorkbookData &data) {
  if (const QString refusal = checkCalcWorkbookChain(chain); !refusal.isEmpty()) {
    showInfo(refusal);
    return {};
  }
  const QString chosen = askFileName(calcWorkbookProposedName(data.province, data.city));
  if (chosen.isEmpty())
    return {};
  const QString target = calcWorkbookTargetName(chosen);
  if (const QString error = exportCalcWorkbook(data, target); !error.isEmpty()) {
    showError(error);
    return {};
  }
  openFile(target);
  return target;
}
