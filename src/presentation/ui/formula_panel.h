#pragma once
// FormulaPanel: PanelFormula of the main window, the storm-intensity formula typeset as a
// fraction:
//
//   LabelFormulaLeft | LabelFormulaTop                       | LabelFormulaRight
//   (i= or q=)       | ─────────── Bevel1 ───────────        | (unit)
//                    | LabelFormulaBottom1 LabelFormulaBottom2|
//
// PanelMid holds the numerator, the bar and PanelBottom; PanelBottom holds the bracket with t
// (right-aligned) and the exponent (smaller, at the top). The denominator is centred under the
// numerator by giving LabelFormulaBottom1 the width that puts bracket and exponent together in
// the middle. When no formula is shown, the panel's own caption stands in its middle instead.
#include "engine/formula_expression.h"

#include <QFrame>

class QLabel;
class QMenu;

class FormulaPanel : public QFrame {
  Q_OBJECT
public:
  explicit FormulaPanel(QWidget *parent = nullptr);

  // The five captions, then the denominator centred.
  void setTexts(const FormulaPanelTexts &texts);
  FormulaPanelTexts texts() const;
  // Centres the denominator under the numerator: width of LabelFormulaBottom1 =
  // (width of LabelFormulaTop − width of B1 − width of E) div 2 + width of B1, each text
  // measured in its own label's font.
  void centreDenominator();

  // LabelFormulaLeft, LabelFormulaRight and PanelMid.
  void setFormulaVisible(bool visible);
  bool isFormulaVisible() const;
  void setCaption(const QString &caption);
  QString caption() const { return m_caption; }

  // The pop-up menu that the panel and its five labels open.
  void setPopupMenu(QMenu *menu);

  QLabel *labelLeft() const { return m_left; }
  QLabel *labelTop() const { return m_top; }
  QLabel *labelBottom1() const { return m_bottom1; }
  QLabel *labelBottom2() const { return m_bottom2; }
  QLabel *labelRight() const { return m_right; }
  QWidget *panelMid() const { return m_mid; }
  QWidget *panelBottom() const { return m_bottom; }
  QFrame *bevel() const { return m_bevel; }

protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  // PanelFormulaResize: numerator height = panel height div 2 − 1; LabelFormulaBottom1 half
  // of PanelBottom; then the denominator is centred again for the new width.
  void PanelFormulaResize();
  void placeChildren();

  QLabel *m_left;
  QWidget *m_mid;
  QLabel *m_top;
  QFrame *m_bevel;
  QWidget *m_bottom;
  QLabel *m_bottom1;
  QLabel *m_bottom2;
  QLabel *m_right;
  QString m_caption;
  QMenu *m_popup = nullptr;
};
