#pragma once
// The window's longitudinal profile view (纵断面图): the chain's profile drawing, one sheet at a
// time, with the scales to choose and the drawing's export as PDF, SVG and DXF.
//
// The view asks its source for the profile (refresh(), which the main window calls after every
// 初算 or 复算 of the chain and when the view opens); a chain without elevations, or scales the
// chain does not fit, show their message in place of the drawing. It draws exactly what the
// exports write (chain/profile_layout.h).
#include "chain/chain_profile.h"
#include "chain/profile_layout.h"

#include <QWidget>
#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

class ProfileCanvas : public QWidget {
  Q_OBJECT
public:
  explicit ProfileCanvas(QWidget *parent = nullptr);
  void setPage(const ProfilePage *page); // null: the message instead
  void setMessage(const QString &text);
  QString message() const { return m_message; }
  QSize sizeHint() const override { return {840, 594}; }

protected:
  void paintEvent(QPaintEvent *event) override;

private:
  const ProfilePage *m_page = nullptr;
  QString m_message;
};

class ProfileView : public QWidget {
  Q_OBJECT
public:
  explicit ProfileView(QWidget *parent = nullptr);

  // Where the profile comes from: the computed chain's (it throws AppError when there is none).
  void setSource(std::function<ChainProfile()> source) { m_source = std::move(source); }
  // Asks the source again and redraws.
  void refresh();
  // Draws `profile` at the chosen scales.
  void setProfile(const ChainProfile &profile);

  // The file dialog (suggested name, filter) → the chosen path, or empty; and the error box.
  // Tests replace both.
  std::function<QString(const QString &suggested, const QString &filter)> askSavePath;
  std::function<void(const QString &text)> showError;

  // The drawing as laid out now, if any; the message shown otherwise.
  const std::optional<ProfileDrawing> &drawing() const { return m_drawing; }
  QString message() const;
  ProfileScales scales() const;
  int sheet() const; // from 0

  void btn_ProfilePdfClick();
  void btn_ProfileSvgClick();
  void btn_ProfileDxfClick();

private:
  enum class Format { Pdf, Svg, Dxf };
  void relayout();
  void showSheet();
  void exportAs(Format format);

  std::function<ChainProfile()> m_source;
  std::optional<ChainProfile> m_profile;
  std::optional<ProfileDrawing> m_drawing;
  QComboBox *cbb_ScaleH = nullptr;
  QComboBox *cbb_ScaleV = nullptr;
  QSpinBox *spn_Sheet = nullptr;
  QLabel *lbl_Sheets = nullptr;
  QPushButton *btn_ProfilePdf = nullptr;
  QPushButton *btn_ProfileSvg = nullptr;
  QPushButton *btn_ProfileDxf = nullptr;
  ProfileCanvas *m_canvas = nullptr;
};
