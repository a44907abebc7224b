#include "test_registry.h"

#include <QTest>
#include <vector>

namespace {
struct Entry {
  const char *name;
  TestRegistry::Factory factory;
};
std::vector<Entry> &entries() {
  static std::vector<Entry> list;
  return list;
}
} // namespace

bool TestRegistry::add(const char *name, Factory factory) {
  entries().push_back({name, std::move(factory)});
  return true;
}

// Runs every registered class; LINSUAN_TEST_CLASS=<name> narrows the run to one class.
int TestRegistry::runAll(int argc, char **argv) {
  const QByteArray only = qgetenv("LINSUAN_TEST_CLASS");
  int failures = 0;
  for (const Entry &e : entries()) {
    if (!only.isEmpty() && only != e.name)
      continue;
    std::unique_ptr<QObject> test = e.factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
