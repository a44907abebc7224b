#include "shell/window_placement.h"

#include <algorithm>

namespace {
qint64 overlap(const QRect &a, const QRect &b) {
  const QRect common = a.intersected(b);
  return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}
} // namespace

std::optional<QRect> placeOnScreens(const std::optional<QRect> &saved, const QList<QRect> &screens,
                                    const QSize &minimum, const QMargins &frame) {
  if (!saved || saved->isEmpty() || screens.isEmpty())
    return std::nullopt;
  const QRect wanted = *saved;
  // The screen that shows most of the window; none at all (a monitor unplugged since): the
  // primary, with the window centred there.
  qsizetype best = 0;
  qint64 most = 0;
  for (qsizetype i = 0; i < screens.size(); ++i)
    if (const qint64 o = overlap(wanted.marginsAdded(frame), screens[i]); o > most)
      most = o, best = i;
  const QRect room = screens[best].marginsRemoved(frame);
  if (room.isEmpty())
    return std::nullopt;

  QSize size = wanted.size().expandedTo(minimum).boundedTo(room.size());
  QRect placed(wanted.topLeft(), size);
  if (most == 0)
    placed.moveCenter(room.center());
  // Wholly on the screen: the title bar above all, so the window can always be moved.
  placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - size.width() + 1));
  placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - size.height() + 1));
  return placed;
}
