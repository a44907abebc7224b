#pragma once
// WidePopupComboBox: a drop-down whose list opens as wide as its longest entry, so that long
// names (cities, formulas, materials) are read whole in the list even where the box itself is
// narrow. The list is never narrower than the box and never wider than the screen the box is on;
// Qt moves it left where it would run past that screen's right edge. An entry that still does not
// fit shows its beginning.
#include <QComboBox>

class WidePopupComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit WidePopupComboBox(QWidget *parent = nullptr);

  void showPopup() override;

  // Makes the list of `combo` wide enough for its longest entry (within its screen); called
  // just before the list opens.
  static void fitPopupWidth(QComboBox *combo);
};
