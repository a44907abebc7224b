#!/usr/bin/env bash
# Checks that the C++ files of the repository are formatted as .clang-format says, as many files
# at once as there are cores.
#   scripts/check_format.sh          every file: list the files that differ (exit 1 if any), with
#                                    their diffs
#   scripts/check_format.sh --fix    format those files in place
#   scripts/check_format.sh [--fix] <file>...   the same for the given files only
#   scripts/check_format.sh --changed   the files changed since the base only: CI_BASE when set,
#                                    else the merge base with origin/main when that exists; every
#                                    file when there is no base or nothing changed since it
# Generated tables (*.inc) are left as their generator writes them.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
changed=0
case "${1:-}" in
  --fix) fix=1; shift ;;
  --changed) changed=1; shift ;;
esac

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

patterns=('*.cpp' '*.h' '*.hpp' '*.cc')
base=""
if [ "$changed" -eq 1 ]; then
  if [ -n "${CI_BASE:-}" ]; then
    base=$(git rev-parse --verify --quiet "${CI_BASE}^{commit}") ||
      { echo "check_format: CI_BASE=$CI_BASE is not a commit" >&2; exit 2; }
  elif git rev-parse --verify --quiet origin/main >/dev/null; then
    base=$(git merge-base HEAD origin/main) || base=""
  fi
  # A clean clone of main is its own base: nothing would be checked, so every file is.
  if [ -n "$base" ] && [ "$base" = "$(git rev-parse HEAD)" ] && git diff --quiet HEAD; then
    base=""
  fi
fi

if [ $# -gt 0 ]; then
  files=("$@")
elif [ -n "$base" ]; then
  # Changed, added or renamed since the base (committed or not), and new files not yet added.
  mapfile -d '' files < <(git diff -z --name-only --diff-filter=d "$base" -- "${patterns[@]}"
                          git ls-files -z --others --exclude-standard -- "${patterns[@]}")
  echo "check_format: ${#files[@]} files changed since $(git rev-parse --short "$base")"
  [ ${#files[@]} -gt 0 ] || exit 0
else
  mapfile -d '' files < <(git ls-files -z -- "${patterns[@]}")
fi

# The files whose formatted text differs from what is on disk, NUL-separated, in their order.
mapfile -d '' differing < <(
  printf '%s\0' "${files[@]}" |
    xargs -0 -n 16 -P "$(nproc)" bash -c '
      formatter=$1
      shift
      for file in "$@"; do
        "$formatter" --style=file "$file" | cmp -s - "$file" || printf "%s\0" "$file"
      done' _ "$formatter")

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
