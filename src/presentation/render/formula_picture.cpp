#include "presentation/render/formula_picture.h"

#include "common/app_error.h"
#include "common/file_saving.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

namespace {
constexpr int NumeratorPoints = 20;
constexpr int ExponentPoints = 16;
constexpr int Margin = 4;
} // namespace

QFont formulaPictureFont(int points) {
  QFont font;
  font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei"),
                    QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
  // Points at 96 dpi, rounded as the system rounds a font height.
  font.setPixelSize((points * 96 + 36) / 72);
  return font;
}

FormulaPictureLayout formulaPictureLayout(const FormulaPanelTexts &texts) {
  const QFontMetrics big(formulaPictureFont(NumeratorPoints));
  const QFontMetrics small(formulaPictureFont(ExponentPoints));
  const QString leftText = texts.left + u' ';
  const QString rightText = u' ' + texts.right;

  FormulaPictureLayout l;
  l.numeratorWidth = big.horizontalAdvance(texts.top);
  l.baseWidth = big.horizontalAdvance(texts.bottom1);
  l.exponentWidth = small.horizontalAdvance(texts.bottom2);
  const int D = l.baseWidth + l.exponentWidth;
  l.fractionWidth = std::max(l.numeratorWidth, D);
  l.leftWidth = big.horizontalAdvance(leftText);
  l.rightWidth = big.horizontalAdvance(rightText);
  l.width = l.leftWidth + l.fractionWidth + l.rightWidth + 2 * Margin;
  // Every text of one font has the font's line height.
  const int h = big.height();
  l.height = h + h + 2 * Margin;

  const int H = l.height, L = l.leftWidth, W = l.fractionWidth;
  l.left = QPoint(Margin, (H - h) / 2);
  l.numerator = QPoint(L + (W - l.numeratorWidth) / 2 + Margin, (H / 2 - h) / 2);
  l.base = QPoint(L + (W - D) / 2 + Margin, (H / 2 + h) / 2 + 2);
  l.exponent = QPoint(l.base.x() + l.baseWidth, l.base.y());
  l.right = QPoint(L + W + Margin, (H - h) / 2);
  l.ruleFrom = QPoint(L + Margin, H / 2);
  l.ruleTo = QPoint(L + W + Margin, H / 2);
  return l;
}

QImage drawFormulaPicture(const FormulaPanelTexts &texts, int scale) {
  const FormulaPictureLayout l = formulaPictureLayout(texts);
  scale = std::max(scale, 1);
  QImage image(std::max(l.width, 1) * scale, std::max(l.height, 1) * scale, QImage::Format_RGB888);
  image.fill(Qt::white);
  const int dotsPerMeter = qRound(96 * scale / 0.0254);
  image.setDotsPerMeterX(dotsPerMeter);
  image.setDotsPerMeterY(dotsPerMeter);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // The layout's pixels, each `scale` pixels wide: text and rule drawn at the full resolution.
  painter.scale(scale, scale);
  painter.setPen(Qt::black);
  const QFont big = formulaPictureFont(NumeratorPoints);
  const QFont small = formulaPictureFont(ExponentPoints);
  // Positions are top-left corners; QPainter writes on the baseline.
  const auto write = [&painter](const QFont &font, QPoint at, const QString &text) {
    painter.setFont(font);
    painter.drawText(at + QPoint(0, QFontMetrics(font).ascent()), text);
  };
  write(big, l.left, texts.left + u' ');
  write(big, l.numerator, texts.top);
  write(big, l.base, texts.bottom1);
  write(small, l.exponent, texts.bottom2);
  write(big, l.right, u' ' + texts.right);
  // Flat ends: the rule spans exactly the wider part.
  painter.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::FlatCap));
  painter.drawLine(l.ruleFrom, l.ruleTo);
  return image;
}

bool saveFormulaPicture(const FormulaPanelTexts &texts, const QString &path, QString *error) {
  const QString suffix = QFileInfo(path).suffix().toUpper();
  const char *format = suffix == QLatin1String("BMP")   ? "BMP"
                       : suffix == QLatin1String("JPG") ? "JPEG"
                       : suffix == QLatin1String("PNG") ? "PNG"
                                                        : nullptr;
  if (!format) {
    if (error)
      *error = QStringLiteral("无法保存“%1”：图片只能保存为BMP、JPG或PNG格式。")
                   .arg(QDir::toNativeSeparators(path));
    return false;
  }
  const QImage picture = drawFormulaPicture(texts);
  try {
    // Encoded in memory, then written into a temporary file beside the target: QImage::save(path)
    // would empty the old file first and leave half a picture when the disk is full, and the
    // encoders neither report every failed write nor clean up after one.
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    // -1: the encoder's default quality.
    if (!picture.save(&buffer, format, -1))
      throw AppError(
          QStringLiteral("无法保存“%1”：图片编码失败。").arg(QDir::toNativeSeparators(path)));
    AtomicFileSave save(path);
    save.open();
    save.write(encoded);
    save.commit();
  } catch (const AppError &e) {
    if (error)
      *error = e.message();
    return false;
  }
  return true;
}

QString formulaPictureSuffix(FormulaPictureFormat format) {
  switch (format) {
  case FormulaPictureFormat::Jpg:
    return QStringLiteral("jpg");
  case FormulaPictureFormat::Png:
    return QStringLiteral("png");
  case FormulaPictureFormat::Bmp:
    break;
  }
  return QStringLiteral("bmp");
}

QString proposedFormulaPictureName(const QString &province, const QString &city,
                                   const QString &formulaItem, FormulaPictureFormat format) {
  return QStringLiteral("暴雨强度公式(%1-%2-%3).").arg(province, city, formulaItem) +
         formulaPictureSuffix(format);
}

QString withPictureSuffix(const QString &path, const QString &suffix) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const int dot = name.lastIndexOf(u'.');
  const QString stem = dot > 0 ? name.left(dot) : name;
  const QString folder = path.left(path.size() - name.size());
  return folder + stem + u'.' + suffix;
}
