#pragma once
// TNumericEdit: the numeric input edits of the main window (EditRepeatYear, EditFlowK …).
//
// Only backspace, "." and the digits 0–9 can be typed: signs, exponents and letters are
// discarded, and so is every control-key combination except the edit commands the context menu
// offers (select all, copy, cut, paste and undo, with the platform's keys for them). Keys that
// type nothing (arrows, Home, End, Delete, Tab) move or delete as usual. A paste, from the
// keyboard, the context menu or the middle mouse button, goes in only when every character it
// would insert is a digit or "."; otherwise nothing is inserted. Dropping text is not accepted.
// Texts the program itself sets are not filtered.
#include <QLineEdit>

class QMenu;

class TNumericEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TNumericEdit(QWidget *parent = nullptr);

  // True for a text that may be inserted: digits and "." only (an empty text too).
  static bool isAcceptedText(const QString &text);
  // Pastes the clipboard text when it is accepted; returns whether it was.
  bool pasteFiltered();
  // The edit's context menu (undo, cut, copy, paste, delete, select all); its paste entry goes
  // through pasteFiltered.
  QMenu *createFilteredContextMenu();

Q_SIGNALS:
  // Every key release (the window recalculates after each keystroke).
  void keyReleased();
  // A mouse button went down on the edit (the window hides the input-error balloon).
  void mousePressed();

protected:
  void keyPressEvent(QKeyEvent *event) override;
  void keyReleaseEvent(QKeyEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void contextMenuEvent(QContextMenuEvent *event) override;
  void inputMethodEvent(QInputMethodEvent *event) override;
};
