#include "common/ui/desktop_open.h"

#include <QDesktopServices>

namespace {
DesktopOpen::Handler &handler() {
  static DesktopOpen::Handler h;
  return h;
}
} // namespace

bool DesktopOpen::open(const QUrl &url) {
  if (handler())
    return handler()(url);
  return QDesktopServices::openUrl(url);
}

DesktopOpen::Handler DesktopOpen::setHandler(Handler h) {
  return std::exchange(handler(), std::move(h));
}
