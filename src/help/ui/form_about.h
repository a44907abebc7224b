#pragma once
// TFormAbout: the about box ("关于"): the product name, version, formula count, last update of
// the formula database, the link to the maker's web site and the installed manual.
#include <QDialog>

class QLabel;

class TFormAbout : public QDialog {
  Q_OBJECT
public:
  explicit TFormAbout(QWidget *parent);

  // Fills the three lines and shows the box modally.
  void ShowAbout(const QString &version, const QString &formulaCount, const QString &lastUpdate);
  // The same without showing, for the caller that shows it another way.
  void setTexts(const QString &version, const QString &formulaCount, const QString &lastUpdate);

  QLabel *Label_Version;
  QLabel *Label_FormulaNum;
  QLabel *Label_LastUpdateDate;
  QLabel *LinkLabel1;
  // "软件说明书（PDF）": opens the printed manual `file`; hidden when none is installed (empty).
  void setManualFile(const QString &file);
  QLabel *LinkManual;

private:
  void LinkLabel1LinkClick(const QString &link);
};
