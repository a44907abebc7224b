#pragma once
// Test classes register themselves so that one program per subsystem runs every class in its
// folder.
//
// The program runs every registered class; LINSUAN_TEST_CLASS=<name> runs that class only, and a
// name that is not registered is an error, so a mistyped filter never passes with nothing run.
// `--list-classes` prints the registered names, one a line, and runs nothing: CTest makes one
// entry per class from that list.
#include <QObject>
#include <functional>
#include <memory>

namespace TestRegistry {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool add(const char *name, Factory factory);

// Handles `--list-classes` before any application object exists, so listing needs no display
// and constructs no test. Returns the exit code when it handled the call, otherwise -1.
int listClassesIfAsked(int argc, char **argv);

int runAll(int argc, char **argv);
} // namespace TestRegistry

#define LINSUAN_TEST(Class)                                                                        \
  static const bool linsuanTestRegistered_##Class =                                                \
      TestRegistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });
