#include "help/ui/form_my_hint.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>

TFormMyHint::TFormMyHint(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName(QStringLiteral("FormMyHint"));
  for (int tag = 1; tag <= PictureCount; ++tag) {
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("Image%1").arg(tag));
    label->setProperty("tag", tag);
    const QPixmap pixmap(QStringLiteral(":/hint/hint_%1.png").arg(tag));
    label->setPixmap(pixmap);
    label->resize(pixmap.size());
    label->hide();
    label->installEventFilter(this);
    m_images[tag - 1] = label;
  }
}

QLabel *TFormMyHint::image(int picture) const {
  return picture >= 1 && picture <= PictureCount ? m_images[picture - 1] : nullptr;
}

bool TFormMyHint::preparePicture(int picture, const QString &caption, QWidget *over) {
  setWindowTitle(caption);
  for (QLabel *label : m_images)
    label->hide();
  QLabel *shown = image(picture);
  if (!shown || shown->pixmap().isNull())
    return false;
  const QSize size = shown->pixmap().size();
  setFixedSize(size);
  shown->setGeometry(0, 0, size.width(), size.height());
  shown->show();
  if (over) {
    const QRect frame = over->frameGeometry();
    move(frame.left() + (frame.width() - width()) / 2,
         frame.top() + (frame.height() - height()) / 2);
  }
  return true;
}

bool TFormMyHint::showPicture(int picture, const QString &caption, QWidget *over) {
  if (!preparePicture(picture, caption, over))
    return false;
  raise();
  exec();
  return true;
}

bool TFormMyHint::eventFilter(QObject *watched, QEvent *event) {
  // Image1Click: a click on any picture closes the window.
  if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel *>(watched)) {
    accept();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}
