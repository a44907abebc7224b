#pragma once
// F1, and the "?" of a dialog's title bar, in any window of the program: opens the help window at
// the manual's section of the window in front (HelpSections). Installed on the application by
// the main window, which does the opening.
#include <QObject>
#include <functional>

class QWidget;

class HelpKey : public QObject {
public:
  using Opener = std::function<void(const QString &section)>;
  explicit HelpKey(Opener opener, QObject *parent = nullptr);

  // The section for `window` (a top-level widget), as F1 in it opens it.
  static QString sectionFor(const QWidget *window);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  Opener m_opener;
};
