#pragma once
// CalcWorkbookCommand: the panel's "输出结果" (btn_XiangSuan5). It refuses a chain without
// segments or not computed since its last change, asks for the file, writes the workbook with
// exportCalcWorkbook (chain/calc_workbook.h) and opens it in the desktop's program for .xlsx
// files. The dialogs and the opening are replaceable, so a test drives the command without a window
// of its own or a spreadsheet program.
#include "chain/calc_workbook.h"

#include <QString>
#include <functional>

class QWidget;

class CalcWorkbookCommand {
public:
  explicit CalcWorkbookCommand(QWidget *owner);

  // The save dialog: proposed file name → the chosen file, empty when cancelled. It asks before
  // an existing file is replaced.
  std::function<QString(const QString &proposedName)> askFileName;
  // Opens the written workbook.
  std::function<void(const QString &file)> openFile;
  // Boxes titled "提示" (information) and "错误" (error).
  std::function<void(const QString &text)> showInfo;
  std::function<void(const QString &text)> showError;

  // The whole command for `chain`, whose workbook is `data` (calcWorkbookDataOf); returns the
  // written file, empty when nothing was written.
  QString run(const DetailCalcState &chain, const CalcWorkbookData &data);

private:
  QWidget *m_owner;
};
