#include "test_registry.h"

#include <QTest>
#include <cstdio>
#include <cstring>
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

// Two classes of one name would make the filter run the wrong one, and CTest list one entry for
// both; the program refuses to run rather than guess.
bool namesAreUnique() {
  bool unique = true;
  for (std::size_t i = 0; i < entries().size(); ++i)
    for (std::size_t j = i + 1; j < entries().size(); ++j)
      if (std::strcmp(entries()[i].name, entries()[j].name) == 0) {
        std::fprintf(stderr, "test class %s is registered twice\n", entries()[i].name);
        unique = false;
      }
  return unique;
}
} // namespace

bool TestRegistry::add(const char *name, Factory factory) {
  entries().push_back({name, std::move(factory)});
  return true;
}

int TestRegistry::listClassesIfAsked(int argc, char **argv) {
  if (argc != 2 || std::strcmp(argv[1], "--list-classes") != 0)
    return -1;
  if (!namesAreUnique())
    return 2;
  for (const Entry &e : entries())
    std::printf("%s\n", e.name);
  return 0;
}

int TestRegistry::runAll(int argc, char **argv) {
  if (!namesAreUnique())
    return 2;
  const QByteArray only = qgetenv("LINSUAN_TEST_CLASS");
  if (!only.isEmpty()) {
    bool known = false;
    for (const Entry &e : entries())
      known = known || only == e.name;
    if (!known) {
      std::fprintf(stderr, "LINSUAN_TEST_CLASS=%s names no test class of this program; it has:\n",
                   only.constData());
      for (const Entry &e : entries())
        std::fprintf(stderr, "  %s\n", e.name);
      return 2;
    }
  }
  int failures = 0;
  for (const Entry &e : entries()) {
    if (!only.isEmpty() && only != e.name)
      continue;
    std::unique_ptr<QObject> test = e.factory();
    failures += QTest::qExec(test.get(), argc, argv);
  }
  return failures == 0 ? 0 : 1;
}
