#pragma once
// Hints (tool tips) of the program are checked again every 100 ms while they are shown, so a
// hint whose text changes meanwhile (the formula drop-down's hint follows the selected formula)
// shows its new text at once instead of the stale one.
#include <QObject>
#include <QPointer>
#include <QTimer>

class QWidget;

class HintReshow : public QObject {
  Q_OBJECT
public:
  static constexpr int ReshowTimeoutMs = 100;

  explicit HintReshow(QObject *parent = nullptr);
  // ApplicationEvents1ShowHint: a hint of `widget` is being shown.
  void ApplicationEvents1ShowHint(QWidget *widget);

  bool eventFilter(QObject *watched, QEvent *event) override;
  bool isWatching() const { return m_timer.isActive(); }

private:
  void reshow();

  QTimer m_timer;
  QPointer<QWidget> m_widget;
};
