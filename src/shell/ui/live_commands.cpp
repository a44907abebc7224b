#include "shell/ui/live_commands.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <algorithm>
#include <iterator>

namespace {
// The commands that do something, by objectName. Add a command here when its action is built.
constexpr const char *LiveCommandNames[] = {
    "menu_ScrollCalcBookToBotoom", // scrolls the calculation text to its end
    "Menu_Exit",                   // closes the window
    // The formula picture, the area picture, about, help and the links.
    "BMP1",
    "JPG1",
    "PNG1",
    "BMP2",
    "mniJPG2",
    "mniPNG2",
    "menu_ShowAreaDefine",
    "Menu_About",
    "Menu_help1",
    "menuVisitCity",
    "Menu_AddQQ",
    "menu_VisitWeb",
    // The caption buttons with their hint pictures.
    "btn_RepeatYear",
    "btn_StormTime",
    "btn_FlowK",
    "btn_FlowArea",
    "btn_RunoffCoefficient",
    "btn_CalcAreaNum",
    "btn_HengGuanPoDu",
    "btn_XuanDiaoGuanPoDu",
    "btn_Pipe",
    "btn_BianPoXiShu",
    // The program update.
    "Menu_Update",
    // The intensity table, the IDF curves and the design storm.
    "mni_IntensityTable",
    "mni_IntensityTable1",
    // Compiling a formula from a table or from rainfall records.
    "mni_FitFormula",
    // The user's own formulas: add, modify, delete, share.
    "buttonAdd",
    "ButtonModify",
    "Menu_AddNew",
    "menu_modify",
    "menu_Del",
    "Menu_DelCurrentFormula",
    "menu_RestoreHidden",
    "LabelGoShare",
    // The rain-pipe tool, the ditch tool and the pipe parameter editor.
    "N12",
    "N13",
    "menu_PipeInfo",
    // The calculation sheet as PDF and on the printer.
    "mni_CalcSheetPdf",
    "mni_PrintCalcSheet",
    // The chain's longitudinal profile view.
    "mni_ProfileView",
    // The checks against the standard below the calculation text.
    "menu_StandardChecks",
};
} // namespace

namespace LiveCommands {

bool isLive(const QString &objectName) {
  return !objectName.isEmpty() &&
         std::any_of(std::begin(LiveCommandNames), std::end(LiveCommandNames),
                     [&objectName](const char *name) { return objectName == QLatin1String(name); });
}

bool isLive(const QObject *command) {
  return command && isLive(command->objectName());
}

bool hasLiveItem(const QMenu *menu) {
  if (!menu)
    return false;
  const QList<QAction *> items = menu->actions();
  return std::any_of(items.begin(), items.end(), [](const QAction *item) {
    if (item->isSeparator())
      return false;
    if (const QMenu *sub = item->menu())
      return hasLiveItem(sub);
    return isLive(item);
  });
}

namespace {
void disableDeadItemsOf(QMenu *menu) {
  for (QAction *item : menu->actions()) {
    if (item->isSeparator())
      continue;
    if (QMenu *sub = item->menu()) {
      disableDeadItemsOf(sub);
      item->setEnabled(hasLiveItem(sub));
    } else if (!isLive(item)) {
      item->setEnabled(false);
    }
  }
}
} // namespace

void disableDeadItems(QMenuBar *bar, QMenu *panelMenu) {
  if (bar) {
    for (QAction *item : bar->actions()) {
      if (QMenu *menu = item->menu()) {
        disableDeadItemsOf(menu);
        item->setEnabled(hasLiveItem(menu));
      } else if (!item->isSeparator() && !isLive(item)) {
        item->setEnabled(false);
      }
    }
  }
  if (panelMenu) {
    disableDeadItemsOf(panelMenu);
    panelMenu->setEnabled(hasLiveItem(panelMenu));
  }
}

void setEnabled(QAction *command, bool allowed) {
  if (command)
    command->setEnabled(allowed && isLive(command));
}

void setEnabled(QWidget *command, bool allowed) {
  if (command)
    command->setEnabled(allowed && isLive(command));
}

void setCaptionButtonLive(QWidget *button, bool clickable) {
  if (!button)
    return;
  const bool live = clickable && isLive(button);
  button->setAttribute(Qt::WA_TransparentForMouseEvents, !live);
}

} // namespace LiveCommands
