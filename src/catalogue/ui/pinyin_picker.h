#pragma once
// PinyinPicker: the province and city pickers (cbb_Province, cbb_City). An editable drop-down
// whose list can be narrowed by typing the pinyin initials of a name.
//
// An item counts as selected only while the edit field holds exactly that item's text: typing
// anything else leaves no item selected, and the window narrows the list instead. The picker
// reports the user's changes (typing, choosing from the list, arrow keys) as `changed` and the
// moment before its list drops down as `aboutToDropDown`; what the program sets itself is silent.
// While the list is dropped down, typing still goes into the edit field.
//
// A search left unfinished — the focus moves elsewhere, or Escape with the list closed — is
// reported as `searchAbandoned`; the window then gives the picker back its chosen name
// (restoreChoice), so the box never shows a stale search beside the province and city in use.
//
// Enter picks the only name a search has left. A narrowed list opens at its first name. The list
// is as wide as its longest name; a chosen name too long for the box shows its beginning there,
// and the whole name heads the hint.
#include "common/ui/wide_popup_combo.h"

class PinyinPicker : public WidePopupComboBox {
  Q_OBJECT
public:
  explicit PinyinPicker(QWidget *parent = nullptr);

  // The selected item, or -1 when the edit field holds no item's exact text.
  int selectedIndex() const;
  QString selectedText() const; // empty when none is selected

  // Replaces the items (silently) and selects the first one, if any.
  void setNamesSelectFirst(const QStringList &names);
  // Replaces the items (silently), keeps the typed text in the edit field with the caret after
  // it and nothing selected, and drops the list down.
  void setNamesKeepTyped(const QStringList &names);
  // Selects item `index` silently (-1 for none).
  void selectSilently(int index);
  // Ends a search silently: every name back, `name` chosen (an empty box when it is not among
  // them) and the list closed.
  void restoreChoice(const QStringList &names, const QString &name);
  QStringList items() const;

  bool isDroppedDown() const;
  void showPopup() override;

  // The hint of the picker, shown with every name.
  static QString searchHint();

Q_SIGNALS:
  void changed();
  void aboutToDropDown();
  void searchAbandoned();

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;

private:
  // Chooses the only item when no item is selected, as if the user had clicked it; returns
  // whether it did.
  bool pickSingleMatch();
  // A search is typed and nothing chosen.
  bool searching() const;
  void leaveSearchOnFocusOut(Qt::FocusReason reason);
  // Shows the beginning of a chosen name, and puts the whole name into the hint when it is cut.
  void showNameStart();
  void updateHint();
};
