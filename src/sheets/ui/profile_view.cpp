#include "sheets/ui/profile_view.h"

#include "chain/profile_dxf.h"
#include "chain/profile_svg.h"
#include "chain/render/profile_painter.h"
#include "common/app_error.h"
#include "common/ui/file_dialogs.h"
#include "sheets/render/calc_sheet_pdf.h"
#include "sheets/render/profile_pdf.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString AutoScale = QStringLiteral("自动");

QComboBox *scaleBox(QWidget *parent, const char *name, std::initializer_list<int> scales) {
  auto *box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  box->addItem(AutoScale, 0);
  for (const int s : scales)
    box->addItem(QStringLiteral("1:%1").arg(s), s);
  return box;
}

} // namespace

ProfileCanvas::ProfileCanvas(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProfileCanvas"));
  setMinimumSize(420, 297);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void ProfileCanvas::setPage(const ProfilePage *page) {
  m_page = page;
  if (page)
    m_message.clear();
  update();
}

void ProfileCanvas::setMessage(const QString &text) {
  m_page = nullptr;
  m_message = text;
  update();
}

void ProfileCanvas::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Mid));
  if (!m_page) {
    painter.setPen(palette().color(QPalette::Text));
    painter.fillRect(rect(), palette().color(QPalette::Base));
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
    return;
  }
  // The sheet as white paper with its aspect kept, in the sheets' face.
  const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
  const double scale = std::min(area.width() / m_page->width, area.height() / m_page->height);
  QRectF paper(0, 0, m_page->width * scale, m_page->height * scale);
  paper.moveCenter(area.center());
  painter.fillRect(paper, Qt::white);
  paintProfilePage(painter, *m_page, paper, calcSheetFonts().front().family());
}

ProfileView::ProfileView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ProfileView"));
  setWindowTitle(QStringLiteral("纵断面图"));
  auto *layout = new QVBoxLayout(this);
  auto *bar = new QHBoxLayout;
  cbb_ScaleH = scaleBox(this, "cbb_ScaleH", {200, 500, 1000, 2000, 5000});
  cbb_ScaleV = scaleBox(this, "cbb_ScaleV", {50, 100, 200, 500, 1000});
  spn_Sheet = new QSpinBox(this);
  spn_Sheet->setObjectName(QStringLiteral("spn_Sheet"));
  spn_Sheet->setRange(1, 1);
  lbl_Sheets = new QLabel(this);
  bar->addWidget(new QLabel(QStringLiteral("横向比例"), this));
  bar->addWidget(cbb_ScaleH);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(QStringLiteral("竖向比例"), this));
  bar->addWidget(cbb_ScaleV);
  bar->addSpacing(12);
  bar->addWidget(new QLabel(QStringLiteral("第"), this));
  bar->addWidget(spn_Sheet);
  bar->addWidget(lbl_Sheets);
  bar->addStretch(1);
  btn_ProfilePdf = new QPushButton(QStringLiteral("输出PDF…"), this);
  btn_ProfilePdf->setObjectName(QStringLiteral("btn_ProfilePdf"));
  btn_ProfileSvg = new QPushButton(QStringLiteral("输出SVG…"), this);
  btn_ProfileSvg->setObjectName(QStringLiteral("btn_ProfileSvg"));
  btn_ProfileDxf = new QPushButton(QStringLiteral("输出DXF…"), this);
  btn_ProfileDxf->setObjectName(QStringLiteral("btn_ProfileDxf"));
  for (QPushButton *b : {btn_ProfilePdf, btn_ProfileSvg, btn_ProfileDxf})
    bar->addWidget(b);
  layout->addLayout(bar);
  m_canvas = new ProfileCanvas(this);
  layout->addWidget(m_canvas, 1);

  connect(cbb_ScaleH, &QComboBox::currentIndexChanged, this, [this] { relayout(); });
  connect(cbb_ScaleV, &QComboBox::currentIndexChanged, this, [this] { relayout(); });
  connect(spn_Sheet, &QSpinBox::valueChanged, this, [this] { showSheet(); });
  connect(btn_ProfilePdf, &QPushButton::clicked, this, [this] { btn_ProfilePdfClick(); });
  connect(btn_ProfileSvg, &QPushButton::clicked, this, [this] { btn_ProfileSvgClick(); });
  connect(btn_ProfileDxf, &QPushButton::clicked, this, [this] { btn_ProfileDxfClick(); });

  askSavePath = [this](const QString &suggested, const QString &filter) {
    return FileDialogs::getSaveFileName(this, FileDialogs::Kind::PdfSheet,
                                        QStringLiteral("输出纵断面图"), suggested, filter);
  };
  showError = [this](const QString &text) {
    QMessageBox::warning(this, Messages::ErrorTitle, text);
  };
  m_canvas->setMessage(QStringLiteral("管网计算后在此显示纵断面图"));
  relayout();
}

void ProfileView::refresh() {
  if (!m_source)
    return;
  try {
    setProfile(m_source());
  } catch (const AppError &e) {
    m_profile.reset();
    relayout();
    m_canvas->setMessage(e.message());
  }
}

void ProfileView::setProfile(const ChainProfile &profile) {
  m_profile = profile;
  relayout();
}

ProfileScales ProfileView::scales() const {
  return {cbb_ScaleH->currentData().toInt(), cbb_ScaleV->currentData().toInt()};
}

int ProfileView::sheet() const {
  return spn_Sheet->value() - 1;
}

QString ProfileView::message() const {
  return m_canvas->message();
}

void ProfileView::relayout() {
  m_drawing.reset();
  QString message;
  if (m_profile) {
    try {
      m_drawing = layoutProfile(*m_profile, scales());
    } catch (const AppError &e) {
      message = e.message();
    }
  }
  const int sheets = m_drawing ? int(m_drawing->pages.size()) : 1;
  const QSignalBlocker block(spn_Sheet);
  spn_Sheet->setRange(1, sheets);
  lbl_Sheets->setText(QStringLiteral("张，共 %1 张").arg(sheets));
  for (QPushButton *b : {btn_ProfilePdf, btn_ProfileSvg, btn_ProfileDxf})
    b->setEnabled(m_drawing.has_value());
  if (m_drawing)
    showSheet();
  else if (!message.isEmpty())
    m_canvas->setMessage(message);
  else
    m_canvas->setPage(nullptr);
}

void ProfileView::showSheet() {
  if (!m_drawing)
    return;
  const int index = std::clamp(sheet(), 0, int(m_drawing->pages.size()) - 1);
  m_canvas->setPage(&m_drawing->pages[size_t(index)]);
}

void ProfileView::btn_ProfilePdfClick() {
  exportAs(Format::Pdf);
}

void ProfileView::btn_ProfileSvgClick() {
  exportAs(Format::Svg);
}

void ProfileView::btn_ProfileDxfClick() {
  exportAs(Format::Dxf);
}

void ProfileView::exportAs(Format format) {
  if (!m_drawing)
    return;
  const QString base = m_drawing->title.trimmed().isEmpty()
                           ? QStringLiteral("纵断面图")
                           : m_drawing->title.trimmed() + QStringLiteral("纵断面图");
  const auto [suffix, filter] =
      format == Format::Pdf ? std::pair(QStringLiteral(".pdf"), QStringLiteral("PDF 文件 (*.pdf)"))
      : format == Format::Svg
          ? std::pair(QStringLiteral(".svg"), QStringLiteral("SVG 图形 (*.svg)"))
          : std::pair(QStringLiteral(".dxf"), QStringLiteral("DXF 图形 (*.dxf)"));
  QString path = askSavePath(base + suffix, filter);
  if (path.isEmpty())
    return;
  if (!path.endsWith(suffix, Qt::CaseInsensitive))
    path += suffix;
  try {
    switch (format) {
    case Format::Pdf:
      writeProfilePdf(path, *m_drawing);
      break;
    case Format::Svg:
      writeProfileSvg(path, *m_drawing);
      break;
    case Format::Dxf:
      writeProfileDxf(path, *m_drawing);
      break;
    }
  } catch (const AppError &e) {
    showError(Messages::withErrorPrefix(e.message()));
  }
}
