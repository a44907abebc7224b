#pragma once
// The help window: the manual (rendered to HTML at build time) with its contents on the left and
// a search line above it. 帮助 opens it at the top, F1 at the section of the window in front.
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

class HelpWindow : public QWidget {
  Q_OBJECT
public:
  // Reads the manual page `page` (an HTML file whose pictures lie beside it).
  explicit HelpWindow(const QString &page, QWidget *parent = nullptr);

  // True when the page was read and holds at least one heading.
  bool isLoaded() const { return m_loaded; }
  // Scrolls to the heading `section` (its whole text, or its text after a leading number such as
  // "5.2 "); false when there is no such heading.
  bool showSection(const QString &section);
  // Finds `text` after the cursor (backwards: before it), wrapping around once; false when the
  // manual does not contain it. The label under the search line says so.
  bool findText(const QString &text, bool backwards = false);
  // The headings of the contents, in order, indented by their level with two blanks a level.
  QStringList contents() const;

  // The one help window of the program: made on first use, raised afterwards.
  static HelpWindow *open(const QString &page, const QString &section, QWidget *owner);

private:
  void buildContents();
  void scrollToBlock(int position);

  QTreeWidget *TreeContents;
  QTextBrowser *BrowserManual;
  QLineEdit *EditSearch;
  QLabel *LabelSearch;
  bool m_loaded = false;
  static QPointer<HelpWindow> s_window;
};
