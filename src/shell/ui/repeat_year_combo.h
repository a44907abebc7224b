#pragma once
// The return-period list (ComboBoxRepeatYear) that stands in for EditRepeatYear for cities with
// one formula per return period: a fixed list whose items, and the chosen value in the closed
// box, are drawn centred.
#include <QComboBox>
#include <QStyledItemDelegate>

// ComboBoxRepeatYearDrawItem: fills the item's rectangle with the brush prepared for it (the
// highlight for the selected item) and draws the text centred horizontally at the top.
class RepeatYearItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter *painter, const QStyleOptionViewItem &option,
             const QModelIndex &index) const override;
};

class RepeatYearCombo : public QComboBox {
  Q_OBJECT
public:
  explicit RepeatYearCombo(QWidget *parent = nullptr);

protected:
  void paintEvent(QPaintEvent *event) override;
};
