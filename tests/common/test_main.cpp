#include "test_registry.h"

#ifdef LINSUAN_GUI_TESTS
#include <QApplication>
#else
#include <QCoreApplication>
#endif
#include <QStandardPaths>

int main(int argc, char **argv) {
  // Tests never touch the real user's folders.
  QStandardPaths::setTestModeEnabled(true);
#ifdef LINSUAN_GUI_TESTS
  QApplication app(argc, argv);
#else
  QCoreApplication app(argc, argv);
#endif
  return TestRegistry::runAll(argc, argv);
}
