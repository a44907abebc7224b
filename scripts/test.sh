#!/usr/bin/env bash
# Sets up, builds everything with warnings as errors, and runs every test, as many at once as
# there are cores (each test works in its own temporary folders).
#   scripts/test.sh          all of it
#   scripts/test.sh build    set up and build only
#   scripts/test.sh test     run the tests of the build only
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
case $what in
  all | build | test) ;;
  *) echo "usage: scripts/test.sh [build|test]" >&2; exit 2 ;;
esac
if [ "$what" != test ]; then
  scripts/setup.sh
  cmake --preset ci
  cmake --build --preset ci
fi
if [ "$what" != build ]; then
  ctest --preset ci -j "$(nproc)"
fi
