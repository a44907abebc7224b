#pragma once
// ElidedLabel: a one-line label whose text never widens the window. A text longer than the
// label is cut at its end with "…" and shown whole as the label's hint; a text that fits has no
// hint. The label asks only for the room of the "…" and its frame, so a long text (a city with
// many formulas and a long name) cannot raise the window's minimum width.
#include <QLabel>

class ElidedLabel : public QLabel {
  Q_OBJECT
public:
  explicit ElidedLabel(QWidget *parent = nullptr);

  // The text as it is drawn now (equal to text() when it fits).
  QString shownText() const;
  bool isElided() const { return shownText() != text(); }

  QSize minimumSizeHint() const override;

protected:
  // The hint follows the text however it was set (QLabel::setText is not virtual): it is brought
  // up to date whenever the label is drawn, resized or asked for its hint.
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void changeEvent(QEvent *event) override;

private:
  QRect textRect() const;
  void updateHint();
};
