#include "catalogue/ui/pinyin_picker.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

QString PinyinPicker::searchHint() {
  return QStringLiteral("输入首字母搜索");
}

PinyinPicker::PinyinPicker(QWidget *parent) : WidePopupComboBox(parent) {
  setEditable(true);
  // Typed text is a search, never a new item, and no inline completion overwrites it.
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setDuplicatesEnabled(true);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  setToolTip(searchHint());
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Q_EMIT changed(); });
  connect(this, &QComboBox::activated, this, [this] { Q_EMIT changed(); });
  // A text the program puts in (a chosen or restored name) is shown from its beginning; what
  // the user types keeps the caret where the typing is.
  connect(lineEdit(), &QLineEdit::textChanged, this, [this] {
    if (!lineEdit()->isModified())
      showNameStart();
    updateHint();
  });
  connect(lineEdit(), &QLineEdit::returnPressed, this, [this] { pickSingleMatch(); });
  view()->installEventFilter(this);
  lineEdit()->installEventFilter(this);
}

int PinyinPicker::selectedIndex() const {
  const QString text = currentText();
  const int current = currentIndex();
  if (current >= 0 && itemText(current) == text)
    return current;
  return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString PinyinPicker::selectedText() const {
  const int index = selectedIndex();
  return index >= 0 ? itemText(index) : QString();
}

QStringList PinyinPicker::items() const {
  QStringList result;
  for (int i = 0; i < count(); ++i)
    result.append(itemText(i));
  return result;
}

void PinyinPicker::setNamesSelectFirst(const QStringList &names) {
  const QSignalBlocker blocker(this);
  clear();
  addItems(names);
  setCurrentIndex(names.isEmpty() ? -1 : 0);
  if (names.isEmpty())
    setEditText(QString());
}

void PinyinPicker::setNamesKeepTyped(const QStringList &names) {
  const QString typed = currentText();
  {
    const QSignalBlocker blocker(this);
    clear();
    addItems(names);
    setCurrentIndex(-1);
    setEditText(typed);
  }
  lineEdit()->deselect();
  lineEdit()->setCursorPosition(typed.size());
  // A search that leaves nothing closes a list opened by an earlier letter: an empty frame
  // would stay under the box.
  if (names.isEmpty())
    hidePopup();
  else
    showPopup();
}

void PinyinPicker::selectSilently(int index) {
  const QSignalBlocker blocker(this);
  setCurrentIndex(index);
}

void PinyinPicker::restoreChoice(const QStringList &names, const QString &name) {
  hidePopup();
  const int index = names.indexOf(name);
  setNamesSelectFirst(names);
  selectSilently(index);
  if (index < 0) {
    const QSignalBlocker blocker(this);
    setEditText(QString());
  }
}

bool PinyinPicker::searching() const {
  return selectedIndex() < 0;
}

bool PinyinPicker::isDroppedDown() const {
  return view()->isVisible();
}

void PinyinPicker::showPopup() {
  Q_EMIT aboutToDropDown();
  WidePopupComboBox::showPopup();
  const QString text = currentText();
  if (selectedIndex() >= 0) {
    // A chosen name: all of it selected, so that typing starts a new search, and its beginning
    // in view.
    lineEdit()->setSelection(text.size(), -text.size());
  } else {
    // A search: the user goes on typing after it (some styles select the text on opening), and
    // the list shows its first match even when it was scrolled before it was narrowed. No row is
    // current until the user moves to one: the list taking the focus would otherwise make the
    // first row current on some openings and not on others, and Enter would pick it or not.
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(text.size());
    view()->selectionModel()->clearCurrentIndex();
    view()->scrollToTop();
  }
}

bool PinyinPicker::pickSingleMatch() {
  if (selectedIndex() >= 0 || count() != 1)
    return false;
  hidePopup();
  selectSilently(0);
  if (currentText() != itemText(0))
    setEditText(itemText(0));
  Q_EMIT changed();
  return true;
}

void PinyinPicker::showNameStart() {
  if (selectedIndex() >= 0 && !lineEdit()->hasSelectedText())
    lineEdit()->setCursorPosition(0);
}

void PinyinPicker::updateHint() {
  QString hint = searchHint();
  if (selectedIndex() >= 0) {
    // The room for text inside the edit field: its contents less the field's own margins.
    const QMargins margins = lineEdit()->textMargins();
    const int room = lineEdit()->contentsRect().width() - margins.left() - margins.right() - 4;
    const QString name = currentText();
    if (lineEdit()->fontMetrics().horizontalAdvance(name) > room)
      hint = name + u'\n' + hint;
  }
  if (toolTip() != hint)
    setToolTip(hint);
}

void PinyinPicker::focusOutEvent(QFocusEvent *event) {
  WidePopupComboBox::focusOutEvent(event);
  leaveSearchOnFocusOut(event->reason());
}

void PinyinPicker::leaveSearchOnFocusOut(Qt::FocusReason reason) {
  // Opening the list or switching to another program keeps the search; the focus going to
  // another control of the window ends it.
  if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && !isDroppedDown() &&
      isVisible() && searching())
    Q_EMIT searchAbandoned();
}

void PinyinPicker::resizeEvent(QResizeEvent *event) {
  WidePopupComboBox::resizeEvent(event);
  updateHint();
}

bool PinyinPicker::eventFilter(QObject *watched, QEvent *event) {
  if (watched == lineEdit()) {
    if (event->type() == QEvent::FocusOut) {
      leaveSearchOnFocusOut(static_cast<QFocusEvent *>(event)->reason());
    } else if (event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && !isDroppedDown() &&
               searching()) {
      Q_EMIT searchAbandoned();
      return true;
    }
    return WidePopupComboBox::eventFilter(watched, event);
  }
  // The dropped-down list takes the keyboard; keys that edit the text go back to the edit field
  // so that typing goes on narrowing the list. Arrows, Return and Escape stay with the list.
  if (watched == view() && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter on a list without a highlighted row picks the one name the search left.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !view()->currentIndex().isValid() && pickSingleMatch())
      return true;
    const bool editsText = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete ||
                           key->key() == Qt::Key_Left || key->key() == Qt::Key_Right ||
                           key->key() == Qt::Key_Home || key->key() == Qt::Key_End ||
                           (!key->text().isEmpty() && key->text().at(0).isPrint() &&
                            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)));
    if (editsText) {
      QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                     ushort(key->count()));
      QCoreApplication::sendEvent(lineEdit(), &copy);
      return true;
    }
  }
  return WidePopupComboBox::eventFilter(watched, event);
}
