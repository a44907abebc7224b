#pragma once
// FormulaBox: GroupBox1 of the main window — the province and city pickers with their pinyin
// search, the formula panel, the city's formula drop-down with "总公式优先，取消自动选择", the
// notice with the formula count, and the custom formula commands.
//
// The box lists what the session's catalogue holds and mirrors the session's formula list and
// panel state into its widgets. What lies outside it — the calculation, the memo, the
// return-period list of the calculation box — it asks of the window through the functions in
// `Host`; what the window's menus follow it tells by its signals.
#include "catalogue/picker_pairs.h"
#include "engine/storm_calc_state.h"

#include <QGroupBox>
#include <functional>

class CalcSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;
class FormulaPanel;
class PinyinPicker;

// What the formula box's buttons ask of the window: add a formula of the user's own (buttonAdd),
// or modify the selected one (ButtonModify).
enum class FormulaCommand { Add, Modify };

class FormulaBox : public QGroupBox {
  Q_OBJECT
public:
  struct Host {
    std::function<void()> calculate; // MyCalcFuncMain
    std::function<void()> clearMemo; // Memo_Result emptied (no province or city)
    std::function<void(const QStringList &)> showRepeatYearList;
    std::function<void()> hideRepeatYearList;
  };

  // `panelMenu` is the formula panel's pop-up menu (PopupMenu1).
  FormulaBox(QWidget *window, QMenu *panelMenu);

  void setSession(CalcSession *session) { m_session = session; }
  void setHost(Host host) { m_host = std::move(host); }

  // The second step of opening the catalogue: the province list from the session, the first
  // province selected and its change run.
  void fillProvinces();
  // After the custom formula file changed: the provinces listed again, `province` and `city`
  // selected where they are still listed (else the first province or the first city of the
  // province), and their formula list built and calculated. A province without any city left
  // clears the formula list, the panel, the notice and the calculation text.
  void reloadKeeping(const QString &province, const QString &city);
  // The pickers are disabled until start-up has listed the provinces.
  void enablePickers();

  // The handlers of the box's controls.
  void cbb_ProvinceChange();
  void cbb_CityChange();
  void chk_ShowMainFOnlyClick();
  void ComboBoxFormulaInCityChange();

  // The places and the option a run reads.
  void readInputs(CalcInputs &inputs) const;
  // Before every run: the formula labels shown and no caption, in the state and the panel.
  void showFormulaLabels();
  // After a run: the panel and the drop-down as the session's state left them.
  void mirrorFormulaPanel();
  void mirrorFormulaList();

  // Choosing by name, as the settings and the custom formula commands do: the item equal to
  // `name` (trimmed; letter case ignored when asked) is selected and its change handler run.
  // False, with nothing changed, when no item is equal.
  bool selectProvinceNamed(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);
  bool selectCityNamed(const QString &name, Qt::CaseSensitivity cs = Qt::CaseSensitive);
  // The first item selected and its change handler run.
  void selectFirstProvince();
  void selectFirstCity();
  // The entry of the formula list (-1: none) selected without running its change handler.
  void selectFormulaEntry(int index);
  // The first entry whose record has `id` selected and its change handler run; false if none.
  bool selectFormulaWithId(const QString &id);
  int selectedFormulaEntry() const;
  QString selectedFormulaText() const;
  bool showMainFormulaOnly() const;
  // Checks or unchecks "总公式优先"; a change runs its click handler. True when it changed.
  bool setShowMainFormulaOnly(bool checked);

  QString currentProvince() const { return CurrentProvince; }
  QString currentCity() const { return CurrentCity; }
  const PickerPairs &provincePairs() const { return ProvincePairs; }
  const PickerPairs &cityPairs() const { return CityPairs; }

Q_SIGNALS:
  // A city's formulas were listed and calculated: the window may show its area picture.
  void cityListed(const QString &province, const QString &city);
  // Whether the commands on the selected formula (modify, delete) apply to this list.
  void commandsEnabledChanged(bool enabled);
  // buttonAdd or ButtonModify was pressed.
  void formulaCommandRequested(FormulaCommand command);
  // The link " 我有新公式 " was clicked.
  void shareLinkActivated();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void buildPickers(QVBoxLayout *box);
  void buildFormula(QVBoxLayout *box, QMenu *panelMenu);
  void buildList(QVBoxLayout *box);
  void buildNotice(QVBoxLayout *box);
  void guarded(const std::function<void()> &handler);

  void LoadCityList(const QString &province);
  void cbb_ProvinceDropDown();
  void cbb_CityDropDown();
  // A search abandoned in a picker: it shows the name in use again.
  void provinceSearchAbandoned();
  void citySearchAbandoned();
  void cityChangeSecondHalf();
  void chk_ShowMainFOnlyKeyDown();

  CalcSession *m_session = nullptr;
  Host m_host;

  PinyinPicker *cbb_Province = nullptr;
  PinyinPicker *cbb_City = nullptr;
  QPushButton *buttonAdd = nullptr;
  QPushButton *ButtonModify = nullptr;
  QLabel *LabelFormulaTitle = nullptr;
  FormulaPanel *PanelFormula = nullptr;
  QComboBox *ComboBoxFormulaInCity = nullptr;
  QCheckBox *chk_ShowMainFOnly = nullptr;
  QLabel *Label_Notice = nullptr;
  QLabel *LabelGoShare = nullptr;

  PickerPairs ProvincePairs;
  PickerPairs CityPairs;
  QString CurrentProvince;
  QString CurrentCity;
  // The province whose cities the city picker lists (ProvincePairs may be searched meanwhile).
  QString m_cityListProvince;
  // The province and city the formula list was last built for.
  QString m_listProvince;
  QString m_listCity;
};
