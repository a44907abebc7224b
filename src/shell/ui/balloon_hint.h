#pragma once
// TBalloonHint: the small hint window that points at an edit whose value was refused. It shows a
// title line (left out when empty), an icon and a text under the edit, and hides itself after
// the given time or when hideHint is called.
#include <QFrame>
#include <QIcon>
#include <QTimer>

class QLabel;

class TBalloonHint : public QFrame {
  Q_OBJECT
public:
  explicit TBalloonHint(QWidget *parent = nullptr);

  // Shows the hint just below `target`'s client rectangle (screen coordinates).
  void showHint(QWidget *target, const QString &title, const QIcon &icon, const QString &text,
                int hideAfterMs);
  void hideHint();

  QString title() const;
  QString text() const;
  QWidget *target() const { return m_target; }
  int hideAfterMs() const { return m_hideTimer.interval(); }

private:
  QLabel *m_icon;
  QLabel *m_title;
  QLabel *m_text;
  QTimer m_hideTimer;
  QWidget *m_target = nullptr;
};
