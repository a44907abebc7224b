#pragma once
// Where the main window reopens: the place and size it had when it was closed, kept on a screen
// that is still there.
#include <QList>
#include <QMargins>
#include <QRect>
#include <optional>

struct WindowPlacement {
  QRect geometry; // the window without its frame, in desktop coordinates
  bool maximized = false;
};

// `saved` (from the settings file; nullopt or an empty rectangle for none) moved and shrunk as
// needed onto `screens` (their available areas, the primary first): onto the screen it overlaps
// most, else centred on the primary. `frame` is room left for the window manager's frame around
// the geometry; the result is never smaller than `minimum` where the screen allows it. nullopt
// when nothing usable was saved or there is no screen: the window keeps its own first place.
std::optional<QRect> placeOnScreens(const std::optional<QRect> &saved, const QList<QRect> &screens,
                                    const QSize &minimum, const QMargins &frame);
