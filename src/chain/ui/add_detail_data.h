#pragma once
// TFormAddDetailData: the segment entry dialog of the outdoor chain, in three modes told apart by
// the caption of btn_Add — add (append a segment), insert (before the selected one) and modify
// (rewrite the selected one). It is modeless, stays open for the next segment and closes when it
// loses the focus. It writes into the panel's DetailCalcState and asks the panel to refresh the
// grid rows it changed.
#include "chain/chain_calc_data.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class PipeCatalogue;

class TFormAddDetailData : public QDialog {
  Q_OBJECT
public:
  enum class Mode { Add, Insert, Modify };

  // `pipes` gives the diameters of a pipe material; it must outlive the dialog.
  TFormAddDetailData(QWidget *owner, PipeCatalogue *pipes);

  // What the dialog works on: the chain, the selected grid row (1-based) for insert and modify,
  // and the refresh of grid rows first … last.
  DetailCalcState *state = nullptr;
  std::function<int()> selectedRow;
  std::function<void(int first, int last)> refreshRows;

  void setMode(Mode mode);
  Mode mode() const;
  // The materials as the main window offers them, `current` chosen.
  void setMaterials(const QStringList &names, const QString &current);

  // Lays the right column out: diameter (edit modes, pipe), water depth (edit modes, ditch),
  // bottom width, side slope (trapezoid), roughness, slope, additional flow.
  void ArrangeSegmentFields(bool editMode, int ditchKindIndex);
  // 1 … 4 for the ditch kinds in their order, 0 for a pipe.
  static int ditchKindIndex(const QString &material);
  void cbb_PipeChange();
  void chk_HaveSubClick();
  // Reads the fields into a record by the mode; false (with the balloon) when a field is no number
  // or outside the segment's limits (detail_segment_limits.h).
  bool btn_AddClick();
  // Fills the fields from the texts of grid row `cells` (24 columns) for modify.
  void fillFromGrid(const QStringList &cells, const QString &mainMaterial);
  // The two ground elevation fields: empty for a manhole whose ground is not known.
  void setGround(const std::optional<double> &start, const std::optional<double> &end);

  // Reads `edit` with the program's number format; on failure focuses it, shows the balloon
  // "出错：" + label + "数值有误，请检查！" and returns false.
  bool ReadSegmentEdit(QLineEdit *edit, const QString &label, double &value);
  // The last balloon text shown (for the window's tests).
  const QString &lastBalloonText() const { return m_lastBalloon; }
  // The "?" window (支管提示): the branch picture, the window sized to it, centred over the
  // dialog; the caller shows it and owns it.
  QDialog *branchHint();

protected:
  void changeEvent(QEvent *event) override;

private:
  // The constructor's pieces.
  void buildSegmentFields();
  void buildBranchFields();
  void buildPipeFields();
  void buildButtons();
  void buildGroundFields();
  // The ground field as a value: empty gives none; false (with the balloon) for a text that is
  // no number or outside the limits.
  bool readGround(QLineEdit *edit, const QString &label, std::optional<double> &value);
  void connectControls();
  QLineEdit *numericEdit(const char *name, const QString &text);
  void showBalloon(QLineEdit *edit, const QString &text);
  void placeRow(int row, QWidget *label, QWidget *field, QWidget *unit, bool visible, int top0,
                int step);

  PipeCatalogue *m_pipes;
  QStringList DialogInnerDiameters;
  QString m_lastBalloon;

public:
  QLineEdit *edt_PipeLength, *edt_WaterArea, *edt_JingLiuXiShu, *edt_RepeatYear;
  QComboBox *cbb_PipeLengthUnit, *cbb_WaterAreaUnit, *cbb_WaterAreaUnitSub;
  QCheckBox *chk_HaveSub;
  QPushButton *btn_HelpSub, *btn_Close, *btn_Add;
  QGroupBox *Group_sub;
  QLineEdit *edt_WaterAreaSub, *edt_JingLiuXiShuSub, *edt_FlowSub;
  QLabel *Lbl_GuanCaiZHi, *lbl_diameter, *lbl_GouShen, *lbl_GouShenDanwei, *lbl_GouKuan,
      *lbl_GouKuanDanWei, *lbl_BianPoXiShu, *lbl_GouCuCaoXiShu, *lbl_HengGuanPoDu,
      *lbl_HengGuanPoDuDanWei, *lbl_ZhuanFlow, *lbl_ZhuanFlowDanWei, *lbl_SubNote;
  QComboBox *cbb_Pipe, *cbb_Diameter;
  QLineEdit *edt_GouShen, *edt_GouKuan, *edt_BianPoXiShu, *edt_GouCuCaoXiShu, *edt_HengGuanPoDu,
      *edt_ZhuanFlow;
  // 地面标高 at the segment's start and end manholes, m.
  QLineEdit *edt_GroundStart, *edt_GroundEnd;
};
