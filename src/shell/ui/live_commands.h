#pragma once
// The main window's commands that already do something.
//
// A menu item, a button, the sharing link or a caption button whose objectName is not listed in
// live_commands.cpp stays disabled, so nothing in the window looks live and does nothing. The
// feature that gives a command its action adds the command's name to that list, in the same
// change: that one line is all it takes to enable it.
#include <QString>

class QAction;
class QObject;
class QMenu;
class QMenuBar;
class QWidget;

namespace LiveCommands {

bool isLive(const QString &objectName);
bool isLive(const QObject *command);

// Whether `menu` holds at least one live item (separators aside).
bool hasLiveItem(const QMenu *menu);

// Disables every item of the menu bar's menus, the bar's own items and `panelMenu` that is not
// live, and the title of a menu none of whose items is.
void disableDeadItems(QMenuBar *bar, QMenu *panelMenu);

// Enables a live command when `allowed` (the state it depends on allows it); a command that is
// not live stays disabled whatever the state says.
void setEnabled(QAction *command, bool allowed);
void setEnabled(QWidget *command, bool allowed);

// A caption button in front of an input field: clickable when live; otherwise it takes no mouse
// input and so reads as the plain label it then is (greyed, it would look like a disabled field).
void setCaptionButtonLive(QWidget *button, bool clickable);

} // namespace LiveCommands
