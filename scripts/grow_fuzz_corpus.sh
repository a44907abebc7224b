#!/usr/bin/env bash
# Grows the committed fuzz corpora. Each fuzz target of build/fuzz runs for a while on a copy of its
# corpus; then the inputs that reach edges the corpus does not reach yet are merged into
# fuzz/corpus/<target>. libFuzzer's -merge=1 keeps the files already there and adds one only for
# new coverage; counting edges without hit counts (-use_counters=0) keeps the corpus at tens of
# files instead of hundreds. Build first: cmake --preset fuzz && cmake --build --preset fuzz.
#   scripts/grow_fuzz_corpus.sh [-t <seconds per target, default 300>] [<target>...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=300
if [ "${1:-}" = "-t" ]; then
  seconds=$2
  shift 2
fi
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in build/fuzz/fuzz/fuzz_*; do
    if [ -f "$f" ] && [ -x "$f" ]; then targets+=("$(basename "$f")"); fi
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "grow_fuzz_corpus: no fuzz targets in build/fuzz/fuzz" >&2; exit 1; }

for name in "${targets[@]}"; do
  target=build/fuzz/fuzz/$name
  [ -x "$target" ] || { echo "grow_fuzz_corpus: $target is not built" >&2; exit 1; }
  corpus=fuzz/corpus/$name
  mkdir -p "$corpus"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp -r "$corpus"/. "$work"/
  before=$(find "$corpus" -type f | wc -l)
  echo "-- $name: ${seconds}s from $before files"
  "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work" 2>&1 | grep -E '^(#[0-9]+[[:space:]]+DONE|==[0-9]+== ERROR)' || true
  "$target" -merge=1 -use_counters=0 -timeout=10 -rss_limit_mb=2048 "$corpus" "$work" 2>&1 |
    grep -E 'MERGE-OUTER: [0-9]+ new files' || true
  rm -rf "$work"
  trap - EXIT
  echo "-- $name: $(find "$corpus" -type f | wc -l) files, $(cat "$corpus"/* | wc -c) bytes"
done
