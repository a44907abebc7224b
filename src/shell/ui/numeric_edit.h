#pragma once
// NumericEdit: the numeric input edits of the main window (EditRepeatYear, EditFlowK …).
//
// Only backspace, "." and the digits 0–9 can be typed: signs, exponents and letters are
// discarded, and so is every control-key combination except the edit commands the context menu
// offers (select all, copy, cut, paste and undo, with the platform's keys for them). Keys that
// type nothing (arrows, Home, End, Delete, Tab) move or delete as usual. A paste, from the
// keyboard, the context menu or the middle mouse button, goes in only when every character it
// would insert is a digit or "."; otherwise nothing is inserted. Dropping text is not accepted.
// Texts the program itself sets are not filtered.
//
// While a value is being typed it passes through texts that are no number yet ("", "0.", …);
// the edit tells its keystrokes apart from the moments the user is done with it (Enter, the
// focus leaving), so that only the latter call such a text an error.
#include <QLineEdit>

class QMenu;

class NumericEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit NumericEdit(QWidget *parent = nullptr);

  // True for a text that may be inserted: digits and "." only (an empty text too).
  static bool isAcceptedText(const QString &text);
  // True for a text on the way to a number that is not one yet: empty, or zeros with at most
  // one "." ("0", "0.", "0.0", ".", …), as a value such as 0.65 or 0.013 is while it is typed.
  static bool isUnfinishedNumber(const QString &text);
  // Pastes the clipboard text when it is accepted; returns whether it was.
  bool pasteFiltered();
  // The edit's context menu (undo, cut, copy, paste, delete, select all); its paste entry goes
  // through pasteFiltered.
  QMenu *createFilteredContextMenu();

Q_SIGNALS:
  // Every key release but Enter's (the window recalculates after each keystroke).
  void keyReleased();
  // Enter was released: the user is done with the value.
  void editingConfirmed();
  // The focus went to another control of the window (not to a pop-up or another window).
  void focusLeft();
  // A mouse button went down on the edit (the window hides the input-error balloon).
  void mousePressed();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void focusOutEvent(QFocusEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
};
