#include "shell/ui/numeric_edit.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

NumericEdit::NumericEdit(QWidget *parent) : QLineEdit(parent) {
  setAlignment(Qt::AlignCenter);
  // No input method: a composed text would bypass the character filter.
  setAttribute(Qt::WA_InputMethodEnabled, false);
  setAcceptDrops(false);
}

bool NumericEdit::isAcceptedText(const QString &text) {
  for (QChar c : text)
    if (!(c == u'.' || (c >= u'0' && c <= u'9')))
      return false;
  return true;
}

bool NumericEdit::isUnfinishedNumber(const QString &text) {
  bool point = false;
  for (QChar c : text) {
    if (c == u'.') {
      if (point)
        return false;
      point = true;
    } else if (c != u'0') {
      return false;
    }
  }
  return true;
}

bool NumericEdit::pasteFiltered() {
  if (isReadOnly())
    return false;
  const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
  if (!isAcceptedText(text))
    return false;
  paste();
  return true;
}

QMenu *NumericEdit::createFilteredContextMenu() {
  // Built here rather than taken from QLineEdit, whose paste entry would go past the filter.
  auto *menu = new QMenu(this);
  const auto add = [menu](const char *name, const QString &text, const QKeySequence &keys,
                          bool enabled) {
    QAction *action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    action->setEnabled(enabled);
    return action;
  };
  const bool editable = !isReadOnly();
  const bool selection = hasSelectedText();
  connect(add("edit-undo", QStringLiteral("撤销(&U)"), QKeySequence::Undo,
              editable && isUndoAvailable()),
          &QAction::triggered, this, &QLineEdit::undo);
  menu->addSeparator();
  connect(add("edit-cut", QStringLiteral("剪切(&T)"), QKeySequence::Cut, editable && selection),
          &QAction::triggered, this, &QLineEdit::cut);
  connect(add("edit-copy", QStringLiteral("复制(&C)"), QKeySequence::Copy, selection),
          &QAction::triggered, this, &QLineEdit::copy);
  connect(add("edit-paste", QStringLiteral("粘贴(&P)"), QKeySequence::Paste,
              editable && !QGuiApplication::clipboard()->text().isEmpty()),
          &QAction::triggered, this, [this] { pasteFiltered(); });
  connect(add("edit-delete", QStringLiteral("删除(&D)"), QKeySequence(), editable && selection),
          &QAction::triggered, this, [this] { del(); });
  menu->addSeparator();
  connect(add("select-all", QStringLiteral("全选(&A)"), QKeySequence::SelectAll, !text().isEmpty()),
          &QAction::triggered, this, &QLineEdit::selectAll);
  return menu;
}

void NumericEdit::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Paste)) {
    pasteFiltered();
    event->accept();
    return;
  }
  // The other commands of the context menu: none of them can bring a refused character in
  // (undo only goes back to texts the edit held).
  for (const QKeySequence::StandardKey command :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo}) {
    if (event->matches(command)) {
      QLineEdit::keyPressEvent(event);
      return;
    }
  }
  const Qt::KeyboardModifiers commandModifiers =
      Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  if (event->modifiers() & commandModifiers) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  const QString text = event->text();
  if (text.isEmpty() || !text.at(0).isPrint()) {
    // Movement and deletion keys type nothing; Return, Escape and Tab go on to the window.
    QLineEdit::keyPressEvent(event);
    return;
  }
  if (text.size() == 1 && isAcceptedText(text))
    QLineEdit::keyPressEvent(event);
  else
    event->accept();
}

void NumericEdit::keyReleaseEvent(QKeyEvent *event) {
  QLineEdit::keyReleaseEvent(event);
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    Q_EMIT editingConfirmed();
  else
    Q_EMIT keyReleased();
}

void NumericEdit::focusOutEvent(QFocusEvent *event) {
  QLineEdit::focusOutEvent(event);
  // A context menu or another window taking the focus for a while is no end of typing.
  if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
    Q_EMIT focusLeft();
}

void NumericEdit::mousePressEvent(QMouseEvent *event) {
  Q_EMIT mousePressed();
  QLineEdit::mousePressEvent(event);
}

void NumericEdit::mouseReleaseEvent(QMouseEvent *event) {
  // The middle button pastes the primary selection on X11: filter it like any paste.
  if (event->button() == Qt::MiddleButton) {
    const QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && !isAcceptedText(clipboard->text(QClipboard::Selection))) {
      event->accept();
      return;
    }
  }
  QLineEdit::mouseReleaseEvent(event);
}

void NumericEdit::contextMenuEvent(QContextMenuEvent *event) {
  QMenu *menu = createFilteredContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void NumericEdit::inputMethodEvent(QInputMethodEvent *event) {
  if (!isAcceptedText(event->commitString())) {
    event->accept();
    return;
  }
  QLineEdit::inputMethodEvent(event);
}
