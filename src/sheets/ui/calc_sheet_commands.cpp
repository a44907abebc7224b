#include "sheets/ui/calc_sheet_commands.h"

#include "chain/chain_checks.h"
#include "common/app_error.h"
#include "common/ui/file_dialogs.h"
#include "session/calc_session.h"
#include "sheets/render/calc_sheet_pdf.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>

TitleBlockDialog::TitleBlockDialog(QWidget *parent, const TitleBlock &block) : QDialog(parent) {
  setObjectName(QStringLiteral("TitleBlockDialog"));
  setWindowTitle(QStringLiteral("计算书图签"));
  auto *form = new QFormLayout(this);
  const auto addEdit = [this, form](const char *name, const QString &label, const QString &text) {
    auto *edit = new QLineEdit(text, this);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMinimumWidth(260);
    form->addRow(label + QStringLiteral("："), edit);
    return edit;
  };
  edt_Project = addEdit("edt_Project", SheetTexts::Project, block.project);
  edt_SubItem = addEdit("edt_SubItem", SheetTexts::SubItem, block.subItem);
  edt_Designer = addEdit("edt_Designer", SheetTexts::Designer, block.designer);
  edt_Checker = addEdit("edt_Checker", SheetTexts::Checker, block.checker);
  edt_Date = addEdit("edt_Date", SheetTexts::Date, block.date);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

TitleBlock TitleBlockDialog::titleBlock() const {
  return {edt_Project->text().trimmed(), edt_SubItem->text().trimmed(),
          edt_Designer->text().trimmed(), edt_Checker->text().trimmed(),
          edt_Date->text().trimmed()};
}

CalcSheetCommands::CalcSheetCommands(QWidget *window) : QObject(window), m_window(window) {
  askTitleBlock = [this](const TitleBlock &block) -> std::optional<TitleBlock> {
    TitleBlockDialog dialog(m_window, block);
    if (dialog.exec() != QDialog::Accepted)
      return std::nullopt;
    return dialog.titleBlock();
  };
  askPdfPath = [this](const QString &suggested) {
    return FileDialogs::getSaveFileName(m_window, FileDialogs::Kind::PdfSheet,
                                        QStringLiteral("输出计算书(PDF)"), suggested,
                                        QStringLiteral("PDF 文件 (*.pdf)"));
  };
  askPrinter = [this](QPrinter &printer) {
    QPrintDialog dialog(&printer, m_window);
    dialog.setWindowTitle(QStringLiteral("打印计算书"));
    return dialog.exec() == QDialog::Accepted;
  };
}

CalcSheet CalcSheetCommands::currentSheet(const TitleBlock &title) const {
  CalcSession *session = m_host.session ? m_host.session() : nullptr;
  if (!session)
    throw AppError(SheetTexts::NothingToPrint);
  const StormCalcState &state = session->state();
  const CalcType type = m_host.calcType();
  if (type == CalcType::OutdoorDetail) {
    const DetailCalcState *chain = m_host.chain ? m_host.chain() : nullptr;
    if (!chain)
      throw AppError(SheetTexts::NoSegments);
    const QString checks = m_host.standardChecks && m_host.standardChecks()
                               ? detailCheckBlock(*chain, sessionPipeTypes(*session))
                               : QString();
    return chainCalcSheet(title, *chain, m_host.calcByInner(), checks);
  }
  // The memo's aligned columns were measured in its own proportional face.
  // The window's record holds the city and the formula of the run its memo shows.
  const QStringList formulaLines =
      sheetFormulaLines(state.AllData.Province, state.AllData.City, state.CurrentFormula);
  return textCalcSheet(title, textSheetHeading(type), formulaLines, m_host.calcText(), false);
}

void CalcSheetCommands::showError(const QString &text) {
  if (m_host.showError)
    m_host.showError(text);
  else
    QMessageBox::critical(m_window, Messages::ErrorTitle, text);
}

std::optional<CalcSheet> CalcSheetCommands::prepareSheet() {
  // Nothing to print is said before any dialog asks for a title.
  try {
    currentSheet({});
  } catch (const AppError &e) {
    showError(Messages::ErrorPrefix + e.message());
    return std::nullopt;
  }
  TitleBlock offered = m_host.loadTitleBlock ? m_host.loadTitleBlock() : TitleBlock{};
  if (offered.date.isEmpty())
    offered.date = todayText();
  const std::optional<TitleBlock> block = askTitleBlock(offered);
  if (!block)
    return std::nullopt;
  try {
    if (m_host.saveTitleBlock)
      m_host.saveTitleBlock(*block);
  } catch (const AppError &e) {
    // The sheet can still be made; the title block is asked again next time.
    showError(Messages::ErrorPrefix + e.message());
  }
  return currentSheet(*block);
}

void CalcSheetCommands::mni_CalcSheetPdfClick() {
  try {
    const std::optional<CalcSheet> sheet = prepareSheet();
    if (!sheet)
      return;
    // A name from the project, without the characters no file name may hold.
    QString name = sheet->title.project.isEmpty() ? sheet->heading : sheet->title.project;
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]")),
                 QStringLiteral("_"));
    QString path = askPdfPath(
        FileDialogs::startPath(FileDialogs::Kind::PdfSheet, name + QStringLiteral(".pdf")));
    if (path.isEmpty())
      return;
    if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
      path += QStringLiteral(".pdf");
    writeCalcSheetPdf(path, *sheet);
    FileDialogs::remember(FileDialogs::Kind::PdfSheet, path);
  } catch (const std::exception &e) {
    showError(Messages::withErrorPrefix(errorMessage(e)));
  }
}

void CalcSheetCommands::mni_PrintCalcSheetClick() {
  try {
    const std::optional<CalcSheet> sheet = prepareSheet();
    if (!sheet)
      return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(calcSheetPageLayout(*sheet));
    printer.setDocName(sheet->heading);
    if (!askPrinter(printer))
      return;
    // Printing into a PDF file goes through the sheet's own writer, whose text can be searched
    // and copied, on the pages the dialog chose.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
      writeCalcSheetPdf(printer.outputFileName(), *sheet, printer.pageLayout());
      return;
    }
    paintCalcSheet(printer, *sheet);
  } catch (const std::exception &e) {
    showError(Messages::withErrorPrefix(errorMessage(e)));
  }
}
