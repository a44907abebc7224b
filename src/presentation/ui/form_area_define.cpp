#include "presentation/ui/form_area_define.h"

#include "common/app_error.h"
#include "presentation/area_picture.h"

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace {
constexpr int Margin = 2;
} // namespace

TFormAreaDefine::TFormAreaDefine(QWidget *host, QString exeFolder)
    : QWidget(host, Qt::Tool | Qt::FramelessWindowHint), m_host(host),
      m_exeFolder(std::move(exeFolder)), Image_AreaDefine(new QLabel(this)) {
  setObjectName(QStringLiteral("FormAreaDefine"));
  setWindowTitle(QStringLiteral("暴雨强度公式适用范围"));
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);
  Image_AreaDefine->setObjectName(QStringLiteral("Image_AreaDefine"));
  Image_AreaDefine->setAlignment(Qt::AlignCenter);
  Image_AreaDefine->setToolTip(QStringLiteral("双击放大"));
  // Clicks go to the window, which drags and enlarges.
  Image_AreaDefine->setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(standardSize());
}

double TFormAreaDefine::scale() const {
  return logicalDpiX() / 96.0;
}

QSize TFormAreaDefine::standardSize() const {
  return QSize(qRound(300 * scale()), qRound(350 * scale()));
}

bool TFormAreaDefine::ShowAreaPicture(const QString &province, const QString &city) {
  const QString path = findAreaPicture(m_exeFolder, province, city);
  if (path.isEmpty() || !LoadAreaPicture(path)) {
    hide();
    return false;
  }
  return true;
}

bool TFormAreaDefine::LoadAreaPicture(const QString &path) {
  if (!QFileInfo::exists(path))
    return false;
  QImageReader reader(path);
  reader.setDecideFormatFromContent(true);
  QImage picture = reader.read();
  if (picture.isNull()) {
    hide();
    throw AppError(QStringLiteral("无法读取图片 %1：%2").arg(path, reader.errorString()));
  }
  m_picture = std::move(picture);
  m_path = path;
  showScaled();
  dock();
  show();
  return true;
}

void TFormAreaDefine::dock() {
  if (!m_host)
    return;
  const QRect frame = m_host->frameGeometry();
  move(frame.left() + frame.width(), frame.top());
}

void TFormAreaDefine::showScaled() {
  const QSize room = size() - QSize(2 * Margin, 2 * Margin);
  if (m_picture.isNull() || room.isEmpty()) {
    Image_AreaDefine->clear();
    return;
  }
  Image_AreaDefine->setGeometry(Margin, Margin, room.width(), room.height());
  // Proportional, never larger than the picture's own size.
  QSize target = m_picture.size();
  if (target.width() > room.width() || target.height() > room.height())
    target.scale(room, Qt::KeepAspectRatio);
  Image_AreaDefine->setPixmap(
      QPixmap::fromImage(m_picture.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void TFormAreaDefine::Image_AreaDefineDblClick() {
  if (m_picture.isNull())
    return;
  const QSize own(qRound(m_picture.width() * scale()), qRound(m_picture.height() * scale()));
  resize(width() == own.width() ? standardSize() : own);
}

void TFormAreaDefine::mouseDoubleClickEvent(QMouseEvent *event) {
  if (event->button() == Qt::LeftButton)
    Image_AreaDefineDblClick();
}

void TFormAreaDefine::mousePressEvent(QMouseEvent *event) {
  // Dragged by the picture as by a caption.
  if (event->button() == Qt::LeftButton && windowHandle())
    windowHandle()->startSystemMove();
}

void TFormAreaDefine::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  showScaled();
}

void TFormAreaDefine::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setPen(QColor(160, 160, 160));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
