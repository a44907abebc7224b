#include "shell/ui/help_window.h"

#include "common/ui/window_size.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

QPointer<HelpWindow> HelpWindow::s_window;

namespace {
constexpr int PositionRole = Qt::UserRole;

// "5.2 计算书" → "计算书": headings may carry a number the section names leave out.
QString withoutNumber(const QString &heading) {
  static const QRegularExpression number(QStringLiteral("^[0-9]+(\\.[0-9]+)*\\.?\\s+"));
  QString text = heading.trimmed();
  text.remove(number);
  return text;
}
} // namespace

HelpWindow::HelpWindow(const QString &page, QWidget *parent)
    : QWidget(parent, Qt::Window), TreeContents(new QTreeWidget(this)),
      BrowserManual(new QTextBrowser(this)), EditSearch(new QLineEdit(this)),
      LabelSearch(new QLabel(this)) {
  setObjectName(QStringLiteral("FormHelp"));
  setWindowTitle(QStringLiteral("霖算 帮助"));
  setAttribute(Qt::WA_DeleteOnClose);

  TreeContents->setObjectName(QStringLiteral("TreeContents"));
  TreeContents->setHeaderLabel(QStringLiteral("目录"));
  TreeContents->header()->setStretchLastSection(true);
  BrowserManual->setObjectName(QStringLiteral("BrowserManual"));
  // Links to other sections stay in the window; web addresses go to the desktop's browser.
  BrowserManual->setOpenExternalLinks(true);
  EditSearch->setObjectName(QStringLiteral("EditSearch"));
  EditSearch->setPlaceholderText(QStringLiteral("在说明书中查找（回车：下一个）"));
  EditSearch->setClearButtonEnabled(true);
  LabelSearch->setObjectName(QStringLiteral("LabelSearch"));

  auto *next = new QPushButton(QStringLiteral("下一个"), this);
  next->setObjectName(QStringLiteral("ButtonFindNext"));
  auto *previous = new QPushButton(QStringLiteral("上一个"), this);
  previous->setObjectName(QStringLiteral("ButtonFindPrevious"));
  connect(EditSearch, &QLineEdit::returnPressed, this, [this] { findText(EditSearch->text()); });
  connect(next, &QPushButton::clicked, this, [this] { findText(EditSearch->text()); });
  connect(previous, &QPushButton::clicked, this, [this] { findText(EditSearch->text(), true); });

  auto *searchRow = new QHBoxLayout;
  searchRow->addWidget(new QLabel(QStringLiteral("查找："), this));
  searchRow->addWidget(EditSearch, 1);
  searchRow->addWidget(previous);
  searchRow->addWidget(next);
  searchRow->addWidget(LabelSearch);

  auto *splitter = new QSplitter(this);
  splitter->addWidget(TreeContents);
  splitter->addWidget(BrowserManual);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({230, 690});

  auto *layout = new QVBoxLayout(this);
  layout->addLayout(searchRow);
  layout->addWidget(splitter, 1);
  resize(sizeOnScreen(this, QSize(960, 720)));

  connect(TreeContents, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem *item) { scrollToBlock(item->data(0, PositionRole).toInt()); });

  if (QFileInfo(page).isFile()) {
    BrowserManual->setSource(QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath()),
                             QTextDocument::HtmlResource);
    buildContents();
  }
  if (!m_loaded)
    BrowserManual->setPlainText(
        QStringLiteral("无法读取软件说明书：%1").arg(QDir::toNativeSeparators(page)));
}

void HelpWindow::buildContents() {
  TreeContents->clear();
  QList<QTreeWidgetItem *> parents; // the last item of each level above
  const QTextDocument *doc = BrowserManual->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level <= 0 || block.text().trimmed().isEmpty())
      continue;
    while (parents.size() >= level)
      parents.removeLast();
    QTreeWidgetItem *item = parents.isEmpty() || parents.size() < level - 1
                                ? new QTreeWidgetItem(TreeContents)
                                : new QTreeWidgetItem(parents.back());
    item->setText(0, block.text().trimmed());
    item->setData(0, PositionRole, block.position());
    while (parents.size() < level - 1)
      parents.append(item);
    parents.append(item);
  }
  TreeContents->expandToDepth(0);
  m_loaded = TreeContents->topLevelItemCount() > 0;
}

QStringList HelpWindow::contents() const {
  QStringList lines;
  const QTextDocument *doc = BrowserManual->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    const int level = block.blockFormat().headingLevel();
    if (level > 0 && !block.text().trimmed().isEmpty())
      lines.append(QString(2 * (level - 1), u' ') + block.text().trimmed());
  }
  return lines;
}

void HelpWindow::scrollToBlock(int position) {
  QTextCursor cursor(BrowserManual->document());
  cursor.setPosition(position);
  BrowserManual->setTextCursor(cursor);
  // The heading at the top of the view, not merely somewhere in it. A window shown just now lays
  // its text out in the next turn of the event loop: the place is set again then.
  const auto toTop = [this, position] {
    const QTextBlock block = BrowserManual->document()->findBlock(position);
    const QRectF box = BrowserManual->document()->documentLayout()->blockBoundingRect(block);
    BrowserManual->verticalScrollBar()->setValue(int(box.top()));
  };
  toTop();
  QTimer::singleShot(0, this, toTop);
}

bool HelpWindow::showSection(const QString &section) {
  const QString wanted = withoutNumber(section);
  if (wanted.isEmpty())
    return false;
  const QTextDocument *doc = BrowserManual->document();
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    if (block.blockFormat().headingLevel() > 0 && withoutNumber(block.text()) == wanted) {
      scrollToBlock(block.position());
      return true;
    }
  }
  return false;
}

bool HelpWindow::findText(const QString &text, bool backwards) {
  LabelSearch->clear();
  if (text.isEmpty())
    return false;
  const QTextDocument::FindFlags flags =
      backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  if (BrowserManual->find(text, flags))
    return true;
  // Once more from the other end.
  QTextCursor cursor(BrowserManual->document());
  cursor.movePosition(backwards ? QTextCursor::End : QTextCursor::Start);
  BrowserManual->setTextCursor(cursor);
  if (BrowserManual->find(text, flags))
    return true;
  LabelSearch->setText(QStringLiteral("没有找到“%1”").arg(text));
  return false;
}

HelpWindow *HelpWindow::open(const QString &page, const QString &section, QWidget *owner) {
  if (!s_window) {
    s_window = new HelpWindow(page, nullptr);
    // Closed with the program's main window, not left behind when it ends.
    if (owner)
      connect(owner, &QObject::destroyed, s_window.data(), &QWidget::close);
  }
  s_window->show();
  s_window->raise();
  s_window->activateWindow();
  if (!section.isEmpty())
    s_window->showSection(section);
  return s_window;
}
