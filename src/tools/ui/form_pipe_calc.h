#pragma once
// TFormPipeCalc: the rain-pipe sizing window (雨水管优化计算). It reads its controls into
// PipeToolInputs, runs calcPipe on the session's pipe catalogue and shows what comes back; the
// main window opens a fresh one each time (openPipeCalc) and values typed here never flow back.
#include <QDialog>
#include <functional>

class CalcSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

class TFormPipeCalc : public QDialog {
  Q_OBJECT
public:
  TFormPipeCalc(CalcSession &session, QWidget *parent = nullptr);

  // Fills the window as the main window opens it: its material list (ditch kinds removed) and
  // index, its slope text and its flow per pipe in L/s; then selects known slope, fills the
  // diameters and calculates once.
  void fillFromMainWindow(const QStringList &materials, int materialIndex, const QString &slopeText,
                          double flowLs);

  void cbb_PipeChange();
  void rb_ByPoDuClick();
  void calcPipe();

  // How a search failure is shown: an error box titled "出错" by default.
  std::function<void(const QString &)> showError;

Q_SIGNALS:
  // An input was refused: the balloon text to show over `control` (which has the focus).
  void inputRejected(QWidget *control, const QString &text);

private:
  CalcSession &m_session;
  bool IsCalcing = false;
  QComboBox *cbb_Pipe;
  QLineEdit *edt_Flow;
  QComboBox *cbb_Flow;
  QCheckBox *chk_CalcByInner;
  QRadioButton *rb_ByPoDu;
  QRadioButton *rb_ByDiameter;
  QToolButton *btn_PoDu;
  QLineEdit *edt_PoDu;
  QToolButton *btn_Diameter;
  QComboBox *cbb_Diameter;
  QLabel *lbl_RealFlow;
};

// Opens a fresh sizing window over `parent`, modal, and frees it when it closes.
void openPipeCalc(CalcSession &session, QWidget *parent, const QStringList &materials,
                  int materialIndex, const QString &slopeText, double flowLs,
                  const std::function<void(QWidget *, const QString &)> &showBalloon);
