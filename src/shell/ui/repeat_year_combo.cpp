#include "shell/ui/repeat_year_combo.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>

void RepeatYearItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
  painter->save();
  painter->fillRect(option.rect,
                    option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base));
  painter->setPen(
      option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
  painter->setFont(option.font);
  painter->drawText(option.rect, Qt::AlignHCenter | Qt::AlignTop,
                    index.data(Qt::DisplayRole).toString());
  painter->restore();
}

RepeatYearCombo::RepeatYearCombo(QWidget *parent) : QComboBox(parent) {
  setEditable(false);
  setMaxVisibleItems(10);
  // A list, not a menu-like pop-up: styles that pop fixed lists up as menus show every item.
  setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
  setItemDelegate(new RepeatYearItemDelegate(this));
  setAttribute(Qt::WA_InputMethodEnabled, false);
}

void RepeatYearCombo::paintEvent(QPaintEvent *) {
  QStylePainter painter(this);
  painter.setPen(palette().color(QPalette::Text));
  QStyleOptionComboBox option;
  initStyleOption(&option);
  const QString text = option.currentText;
  option.currentText.clear();
  painter.drawComplexControl(QStyle::CC_ComboBox, option);
  painter.drawControl(QStyle::CE_ComboBoxLabel, option);
  const QRect field =
      style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
  painter.setPen(
      palette().color(isEnabled() ? QPalette::Normal : QPalette::Disabled, QPalette::ButtonText));
  painter.drawText(field, Qt::AlignCenter, text);
}
