#!/usr/bin/env bash
# Validates the desktop entry or the AppStream metadata with the freedesktop tools.
#   validate.sh desktop FILE | validate.sh metainfo FILE
# Exit status 77 (a skipped test for CTest) when the validator is not installed.
set -euo pipefail
kind=$1
file=$2
case $kind in
desktop) tool=desktop-file-validate ;;
metainfo) tool=appstreamcli ;;
*)
  echo "unknown kind: $kind" >&2
  exit 2
  ;;
esac
if ! command -v "$tool" >/dev/null; then
  echo "SKIPPED: $tool is not installed (scripts/setup.sh installs it)"
  exit 77
fi
if [ "$kind" = desktop ]; then
  # desktop-file-validate exits 0 on hints and warnings alike; only its silence is a pass.
  out=$(desktop-file-validate "$file" 2>&1) || {
    echo "$out"
    exit 1
  }
  if [ -n "$out" ]; then
    echo "$out"
    exit 1
  fi
else
  # --pedantic: even the smallest remark shows, and counts; --no-net: no network at build.
  out=$(appstreamcli validate --no-net --pedantic "$file" 2>&1) || {
    echo "$out"
    exit 1
  }
  echo "$out"
  if grep -qE '^[EWIP]:' <<<"$out"; then
    echo "the metadata has remarks (above)"
    exit 1
  fi
fi
echo "$file: valid"
