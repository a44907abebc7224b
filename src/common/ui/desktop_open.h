#pragma once
// Hands a file or a web address to the desktop's default program. Tests put a recorder in its
// place, so no browser or viewer starts while they run.
#include <QUrl>
#include <functional>

namespace DesktopOpen {
using Handler = std::function<bool(const QUrl &)>;
bool open(const QUrl &url);
// Replaces the desktop for as long as the returned previous handler is not put back; an empty
// handler restores the desktop.
Handler setHandler(Handler handler);
} // namespace DesktopOpen
