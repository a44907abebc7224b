#pragma once
// The window's two commands on the calculation sheet: 输出计算书(PDF)… and 打印计算书….
//
// Both take what the window shows at that moment — the calculation text of types 1 to 3, or the
// chain's table of type 4 — with the formula of the session, ask for the title block (offered as
// last confirmed, the date today unless the user set another), and then for the PDF file or the
// printer. The dialogs are members that tests replace; where the title block is kept is the
// window's business (Host).
#include "engine/storm_calc_state.h"
#include "sheets/calc_sheet.h"

#include <QDialog>
#include <QObject>
#include <functional>
#include <optional>

class CalcSession;
class QLineEdit;
class QPrinter;
class QWidget;

// The title block dialog: project, sub-item, designer, checker, date.
class TitleBlockDialog : public QDialog {
  Q_OBJECT
public:
  TitleBlockDialog(QWidget *parent, const TitleBlock &block);
  TitleBlock titleBlock() const;

private:
  QLineEdit *edt_Project = nullptr;
  QLineEdit *edt_SubItem = nullptr;
  QLineEdit *edt_Designer = nullptr;
  QLineEdit *edt_Checker = nullptr;
  QLineEdit *edt_Date = nullptr;
};

class CalcSheetCommands : public QObject {
  Q_OBJECT
public:
  struct Host {
    std::function<CalcSession *()> session;
    std::function<CalcType()> calcType;
    std::function<QString()> calcText; // the memo as it stands
    std::function<const DetailCalcState *()> chain;
    std::function<bool()> calcByInner;    // 按内径计算, for the chain's diameter column
    std::function<bool()> standardChecks; // the chain's sheet lists the checks of its segments
    // The title block as last confirmed (the date as it is to be offered), and storing it.
    std::function<TitleBlock()> loadTitleBlock;
    std::function<void(const TitleBlock &)> saveTitleBlock;
    // "出错：…" in the window's error box.
    std::function<void(const QString &)> showError;
  };

  explicit CalcSheetCommands(QWidget *window);
  void setHost(Host host) { m_host = std::move(host); }

  // The dialogs, replaced by tests. Empty optional / empty path / false: the user cancelled.
  std::function<std::optional<TitleBlock>(const TitleBlock &)> askTitleBlock;
  std::function<QString(const QString &suggested)> askPdfPath;
  std::function<bool(QPrinter &printer)> askPrinter;

  // The sheet of what the window shows now; throws AppError when there is nothing to print.
  CalcSheet currentSheet(const TitleBlock &title) const;

  void mni_CalcSheetPdfClick();
  void mni_PrintCalcSheetClick();

private:
  // The sheet with the confirmed title block, or none when there is nothing to print or the
  // user cancelled.
  std::optional<CalcSheet> prepareSheet();
  void showError(const QString &text);

  QWidget *m_window;
  Host m_host;
};
