#pragma once
// Test classes register themselves so that one program per subsystem runs every class in its folder.
#include <QObject>
#include <functional>
#include <memory>

namespace TestRegistry {
using Factory = std::function<std::unique_ptr<QObject>()>;
bool add(const char *name, Factory factory);
int runAll(int argc, char **argv);
} // namespace TestRegistry

#define LINSUAN_TEST(Class)                                                                        \
  static const bool linsuanTestRegistered_##Class =                                                \
      TestRegistry::add(#Class, [] { return std::unique_ptr<QObject>(new Class); });
