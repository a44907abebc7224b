#pragma once
// BalloonHint: the small hint window that points at an edit whose value was refused. It shows a
// title line (left out when empty), an icon and a text under the edit, and hides itself after
// the given time or when hideHint is called. It always stands wholly on the screen that holds the
// edit: near that screen's right edge it opens to the left, near its bottom above the edit.
#include <QFrame>
#include <QIcon>
#include <QTimer>

class QLabel;

class BalloonHint : public QFrame {
  Q_OBJECT
public:
  explicit BalloonHint(QWidget *parent = nullptr);

  // Shows the hint just below `target` (or where placeOnScreen puts it).
  void showHint(QWidget *target, const QString &title, const QIcon &icon, const QString &text,
                int hideAfterMs);
  void hideHint();

  QString title() const;
  QString text() const;
  QWidget *target() const { return m_target; }

  // Where a hint of `size` goes for an edit at `target` (both in global coordinates) on a screen
  // whose usable area is `screenArea`: below the edit from a quarter of its width; mirrored to
  // end at three quarters of its width when it would run past the right edge; above the edit
  // when it would run past the bottom; and in any case moved inside the area, its top-left
  // corner first when it is larger than the area.
  static QRect placeOnScreen(const QRect &target, const QSize &size, const QRect &screenArea);
  int hideAfterMs() const { return m_hideTimer.interval(); }

private:
  QLabel *m_icon;
  QLabel *m_title;
  QLabel *m_text;
  QTimer m_hideTimer;
  QWidget *m_target = nullptr;
};
