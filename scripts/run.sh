#!/usr/bin/env bash
# Sets up, builds and starts 霖算.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset default
cmake --build --preset default --target linsuan
exec ./build/default/bin/linsuan
