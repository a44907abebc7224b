#pragma once
// TFormMyHint: the explanation pictures of the input parameters (drawn at build time from
// generators/hint_pictures/hint_pictures.txt). One picture at a time, the window sized to it;
// a click on the picture closes the window.
#include <QDialog>

class QLabel;

class TFormMyHint : public QDialog {
  Q_OBJECT
public:
  static constexpr int PictureCount = 10;

  explicit TFormMyHint(QWidget *parent);

  // Shows the picture `picture` (1 … 10) under `caption`, centred over `over`, modally. False,
  // and nothing shown, for a number without a picture.
  bool showPicture(int picture, const QString &caption, QWidget *over);
  // The same without the modal loop, for a caller (or a test) that shows it itself.
  bool preparePicture(int picture, const QString &caption, QWidget *over);

  QLabel *image(int picture) const;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  QLabel *m_images[PictureCount] = {};
};
