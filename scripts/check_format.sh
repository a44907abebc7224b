#!/usr/bin/env bash
# Checks that every C++ file of the repository is formatted as .clang-format says.
#   scripts/check_format.sh          list the files that differ (exit 1 if any), with their diffs
#   scripts/check_format.sh --fix    format those files in place
#   scripts/check_format.sh [--fix] <file>...   the same for the given files only
# Generated tables (*.inc) are left as their generator writes them.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
if [ "${1:-}" = "--fix" ]; then
  fix=1
  shift
fi

# The Debian 12 version is the reference: another major version formats some constructs
# differently, so the versioned binary is preferred when both are installed.
formatter=""
for candidate in clang-format-14 clang-format; do
  if command -v "$candidate" >/dev/null; then
    formatter=$candidate
    break
  fi
done
[ -n "$formatter" ] || { echo "check_format: clang-format is not installed (scripts/setup.sh)" >&2; exit 2; }

if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.hpp' '*.cc')
fi

differing=()
for file in "${files[@]}"; do
  if ! "$formatter" --style=file "$file" | cmp -s - "$file"; then
    differing+=("$file")
  fi
done

if [ ${#differing[@]} -eq 0 ]; then
  echo "check_format: ${#files[@]} files formatted as .clang-format says ($("$formatter" --version))"
  exit 0
fi
if [ "$fix" -eq 1 ]; then
  "$formatter" --style=file -i "${differing[@]}"
  printf 'check_format: formatted %s\n' "${differing[@]}"
  exit 0
fi
for file in "${differing[@]}"; do
  "$formatter" --style=file "$file" | diff -u --label "$file" --label "$file (formatted)" "$file" - || true
done
printf 'check_format: not formatted: %s\n' "${differing[@]}"
echo "check_format: ${#differing[@]} of ${#files[@]} files differ; scripts/check_format.sh --fix formats them"
exit 1
