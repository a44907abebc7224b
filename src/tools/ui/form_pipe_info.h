#pragma once
// TFormPipeInfo: the pipe parameter editor (编辑管道参数). It loads a material from the user's
// pipe file or the pipe table, edits its prefix, roughness, type and diameter rows, and saves it
// as one section of the user's pipe file; it never writes the database. The main window creates
// it at the first opening and keeps it for the run.
#include <QDialog>
#include <functional>

class CalcSession;
class QComboBox;
class QLineEdit;
class QTableWidget;

class TFormPipeInfo : public QDialog {
  Q_OBJECT
public:
  TFormPipeInfo(CalcSession &session, QWidget *parent = nullptr);

  // The first opening: the main window's materials (ditch kinds removed) and its index.
  void fillFromMainWindow(const QStringList &materials, int materialIndex);

  void cbb_PipeChange();
  // The six commands: 1 增加, 2 删除, 3 上移, 4 下移, 5 保存, 6 退出.
  void Button1Click(int tag);

  // Asks before a row is deleted (OK: true); shows the outcome of a save. Replaceable in tests.
  std::function<bool(const QString &)> confirmDelete;
  std::function<void(const QString &)> showSaved;
  std::function<void(const QString &)> showError;

private:
  CalcSession &m_session;
  QComboBox *cbb_Pipe;
  QLineEdit *edt_Pre;
  QComboBox *cbb_PipeType;
  QLineEdit *edt_HW;
  QTableWidget *StringGrid1;

  void swapRows(int a, int b);
};
