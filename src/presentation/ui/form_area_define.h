#pragma once
// TFormAreaDefine: the small borderless window, docked to the right edge of the main window,
// that shows the map of the area where the city's formulas apply. It is a tool window of the
// main window, shown without taking the focus; a place without a picture hides it.
#include <QImage>
#include <QWidget>

class QLabel;

class TFormAreaDefine : public QWidget {
  Q_OBJECT
public:
  // `host` is the main window it docks to and belongs to.
  TFormAreaDefine(QWidget *host, QString exeFolder);

  // Finds the picture of the place and shows it; false (window hidden) when there is none. A
  // file that is no readable picture is an error (AppError), the window stays hidden.
  bool ShowAreaPicture(const QString &province, const QString &city);
  bool LoadAreaPicture(const QString &path);
  // Left edge at the host's right edge, tops level.
  void dock();
  // Standard client size: 300 × 350 at 96 dpi.
  QSize standardSize() const;
  QString picturePath() const { return m_path; }
  QLabel *imageLabel() const { return Image_AreaDefine; }

protected:
  void mouseDoubleClickEvent(QMouseEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

private:
  void Image_AreaDefineDblClick();
  void showScaled();
  double scale() const;

  QWidget *m_host;
  QString m_exeFolder;
  QString m_path;
  QImage m_picture;
  QLabel *Image_AreaDefine;
};
