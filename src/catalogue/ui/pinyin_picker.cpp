#include "catalogue/ui/pinyin_picker.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

TPinyinPicker::TPinyinPicker(QWidget *parent) : QComboBox(parent) {
  setEditable(true);
  // Typed text is a search, never a new item, and no inline completion overwrites it.
  setInsertPolicy(QComboBox::NoInsert);
  setCompleter(nullptr);
  setDuplicatesEnabled(true);
  setAttribute(Qt::WA_InputMethodEnabled, false);
  lineEdit()->setAttribute(Qt::WA_InputMethodEnabled, false);
  setToolTip(QStringLiteral("输入首字母搜索"));
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { Q_EMIT changed(); });
  connect(this, &QComboBox::activated, this, [this] { Q_EMIT changed(); });
  view()->installEventFilter(this);
}

int TPinyinPicker::selectedIndex() const {
  const QString text = currentText();
  const int current = currentIndex();
  if (current >= 0 && itemText(current) == text)
    return current;
  return findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
}

QString TPinyinPicker::selectedText() const {
  const int index = selectedIndex();
  return index >= 0 ? itemText(index) : QString();
}

QStringList TPinyinPicker::items() const {
  QStringList result;
  for (int i = 0; i < count(); ++i)
    result.append(itemText(i));
  return result;
}

void TPinyinPicker::setNamesSelectFirst(const QStringList &names) {
  const QSignalBlocker blocker(this);
  clear();
  addItems(names);
  setCurrentIndex(names.isEmpty() ? -1 : 0);
  if (names.isEmpty())
    setEditText(QString());
}

void TPinyinPicker::setNamesKeepTyped(const QStringList &names) {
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
  showPopup();
}

void TPinyinPicker::selectSilently(int index) {
  const QSignalBlocker blocker(this);
  setCurrentIndex(index);
}

bool TPinyinPicker::isDroppedDown() const {
  return view()->isVisible();
}

void TPinyinPicker::showPopup() {
  Q_EMIT aboutToDropDown();
  QComboBox::showPopup();
  // Showing the list selects the edit text on some styles; the user goes on typing after it.
  const QString text = currentText();
  lineEdit()->deselect();
  lineEdit()->setCursorPosition(text.size());
}

bool TPinyinPicker::eventFilter(QObject *watched, QEvent *event) {
  // The dropped-down list takes the keyboard; keys that edit the text go back to the edit field
  // so that typing goes on narrowing the list. Arrows, Return and Escape stay with the list.
  if (watched == view() && event->type() == QEvent::KeyPress) {
    auto *key = static_cast<QKeyEvent *>(event);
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
  return QComboBox::eventFilter(watched, event);
}
