// The main window's openings of the hydraulic tools and the pipe parameter editor: they hand
// the tools what they take from the window and show the tools' input balloons.
#include "shell/ui/balloon_hint.h"
#include "shell/ui/calculation_box.h"
#include "shell/ui/form_storm_calc.h"
#include "shell/ui/message_boxes.h"
#include "tools/ui/form_pipe_calc.h"
#include "tools/ui/form_pipe_info.h"
#include "tools/ui/form_rect_ditch_calc.h"

#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <optional>

namespace {
// A balloon of the tool window that holds `edit`: empty title, the error image, five seconds.
void showToolBalloon(QWidget *edit, const QString &text) {
  QWidget *window = edit->window();
  auto *hint = window->findChild<BalloonHint *>(QStringLiteral("BalloonHint1"));
  if (!hint) {
    hint = new BalloonHint(window);
    hint->setObjectName(QStringLiteral("BalloonHint1"));
  }
  hint->showHint(edit, QString(), window->style()->standardIcon(QStyle::SP_MessageBoxCritical),
                 text, 5000);
}

QStringList itemsOf(const QComboBox *list) {
  QStringList items;
  if (list)
    for (int i = 0; i < list->count(); ++i)
      items.append(list->itemText(i));
  return items;
}
} // namespace

void TFormStormCalc::SmallToolClick(SmallTool tool) {
  runGuarded(this, [this, tool] {
    if (tool == SmallTool::Ditch) {
      openRectDitchCalc(this, showToolBalloon);
      return;
    }
    const auto *pipes = GroupBox2->findChild<QComboBox *>(QStringLiteral("cbb_Pipe"));
    const auto *slope = GroupBox2->findChild<QLineEdit *>(QStringLiteral("EditHengGuanPoDu"));
    // The tool starts from the flow per pipe of the last calculation that computed one.
    const std::optional<Flow> &flow = session().lastFlowPerPipe();
    openPipeCalc(session(), this, itemsOf(pipes), pipes ? pipes->currentIndex() : -1,
                 slope ? slope->text() : QString(), flow ? flow->ls() : 0, showToolBalloon);
  });
}

void TFormStormCalc::menu_PipeInfoClick() {
  runGuarded(this, [this] {
    if (!FormPipeInfo) {
      FormPipeInfo = new TFormPipeInfo(session(), this);
      const auto *pipes = GroupBox2->findChild<QComboBox *>(QStringLiteral("cbb_Pipe"));
      FormPipeInfo->fillFromMainWindow(itemsOf(pipes), pipes ? pipes->currentIndex() : -1);
    }
    FormPipeInfo->exec();
  });
}
