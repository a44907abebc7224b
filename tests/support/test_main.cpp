#include "test_registry.h"

#if defined(LINSUAN_GUI_TESTS)
#include <QApplication>
#elif defined(LINSUAN_RENDER_TESTS)
#include <QGuiApplication>
#else
#include <QCoreApplication>
#endif
#include <QStandardPaths>

int main(int argc, char **argv) {
  if (const int listed = TestRegistry::listClassesIfAsked(argc, argv); listed >= 0)
    return listed;
  // Tests never touch the real user's folders.
  QStandardPaths::setTestModeEnabled(true);
#if defined(LINSUAN_GUI_TESTS)
  QApplication app(argc, argv);
#elif defined(LINSUAN_RENDER_TESTS)
  QGuiApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return TestRegistry::runAll(argc, argv);
}
