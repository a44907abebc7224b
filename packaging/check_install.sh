#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed programs from there, as a
# user with a home of its own: the command line and the window work, their files go to the
# per-user folder, and nothing is written beside the installed executables.
#   check_install.sh BUILD_DIR BINDIR DATADIR MANDIR VERSION DATABASE_VERSION
set -euo pipefail
build=$1 bindir=$2 datadir=$3 mandir=$4 version=$5 dbversion=$6

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || {
  cat "$work/install.log"
  fail "cmake --install"
}

bin=$prefix/$bindir
share=$prefix/$datadir
expected=(
  "$bin/linsuan" "$bin/linsuan-cli"
  "$share/applications/linsuan.desktop"
  "$share/icons/hicolor/scalable/apps/linsuan.svg"
  "$share/metainfo/io.github.linsuan.linsuan.metainfo.xml"
  "$prefix/$mandir/man1/linsuan-cli.1.gz"
  "$share/bash-completion/completions/linsuan-cli"
)
for size in 16 24 32 48 64 128 256; do
  expected+=("$share/icons/hicolor/${size}x${size}/apps/linsuan.png")
done
for f in "${expected[@]}"; do
  [ -f "$f" ] || fail "not installed: ${f#"$prefix"/}"
done
[ -d "$share/linsuan/res" ] || fail "not installed: $datadir/linsuan/res/"
for f in "$share/linsuan/软件说明书.pdf" "$share/linsuan/manual/manual.html"; do
  [ -s "$f" ] || fail "the manual is not installed: ${f#"$prefix"/}"
done
for f in "$bin/linsuan" "$bin/linsuan-cli"; do
  [ -x "$f" ] || fail "not executable: $f"
done

# Each PNG has the size its folder names.
for size in 16 24 32 48 64 128 256; do
  png=$share/icons/hicolor/${size}x${size}/apps/linsuan.png
  dims=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3*256+$4 "x" $7*256+$8}')
  [ "$dims" = "${size}x${size}" ] || fail "$png is $dims"
done

# What the prefix holds before the programs run; it must hold the same after.
(cd "$prefix" && find . | LC_ALL=C sort) >"$work/before"

home=$work/home
mkdir -p "$home" "$work/tmp"
mkdir -m 700 "$work/runtime"
# The temporary folder is watched for what the programs leave; Qt's runtime folder goes apart.
user_env=(env -u XDG_CONFIG_HOME -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
  HOME="$home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8)

# --version of both programs, the window's without a display.
cli_version=$("${user_env[@]}" "$bin/linsuan-cli" --version)
[ "$cli_version" = "linsuan-cli $version
公式数据库 / formula database $dbversion" ] || fail "linsuan-cli --version: $cli_version"
gui_version=$("${user_env[@]}" "$bin/linsuan" --version) || fail "linsuan --version failed"
[ "$gui_version" = "linsuan $version
公式数据库 / formula database $dbversion" ] || fail "linsuan --version: $gui_version"

# The installed command line computes what the one in the build tree computes.
args=(intensity 北京 北京 --P 5 --t 5)
installed=$("${user_env[@]}" "$bin/linsuan-cli" "${args[@]}") || fail "installed linsuan-cli ${args[*]}"
built=$("$build/bin/linsuan-cli" "${args[@]}")
[ -n "$installed" ] || fail "installed linsuan-cli printed nothing"
[ "$installed" = "$built" ] || fail "installed and built linsuan-cli differ:
$installed
---
$built"
echo "$installed"

# The installed command line draws through its installed module (from the prefix's library
# folder, not the build tree's): the picture is the one the built program draws.
"${user_env[@]}" "$bin/linsuan-cli" picture 北京 北京 "$work/installed.png" ||
  fail "installed linsuan-cli picture"
"$build/bin/linsuan-cli" picture 北京 北京 "$work/built.png" >/dev/null 2>&1
cmp -s "$work/installed.png" "$work/built.png" || fail "installed and built pictures differ"

# The installed window starts and closes on a termination signal like a user closing it: its
# settings file goes to the per-user folder.
"${user_env[@]}" QT_QPA_PLATFORM=offscreen "$bin/linsuan" >"$work/window.log" 2>&1 &
window=$!
settings=$home/.config/orbileaf/Nimbolex/options.ini
for _ in $(seq 1 100); do
  # The settings folder appears at start; give the window a moment to finish starting.
  [ -d "$(dirname "$settings")" ] && break
  sleep 0.1
done
sleep 2
kill -TERM "$window"
status=0
wait "$window" || status=$?
[ "$status" -eq 0 ] || {
  cat "$work/window.log"
  fail "the installed window ended with status $status"
}
[ -f "$settings" ] || fail "the window wrote no settings file to the per-user folder"

# Nothing was written into the prefix (beside the executables or into the data folder).
(cd "$prefix" && find . | LC_ALL=C sort) >"$work/after"
diff -u "$work/before" "$work/after" || fail "the programs wrote into the install prefix"
[ -z "$(ls -A "$work/tmp")" ] || fail "temporary files were left: $(ls -A "$work/tmp")"

# The user's own formulas are read from the per-user folder, never from beside the installed
# executable (where a file with a malformed line would be reported).
userdir=$home/.config/orbileaf/Nimbolex
printf '50001|西藏|拉萨|4369|2001|0.811||8|0.711\r\n' | iconv -t GB18030 >"$userdir/自定义暴雨强度公式.txt"
printf 'not a formula line\r\n' >"$bin/自定义暴雨强度公式.txt"
own=$("${user_env[@]}" "$bin/linsuan-cli" intensity 西藏 拉萨 --P 5 --t 5 2>"$work/own.err") ||
  fail "linsuan-cli with the user's formula"
rm "$bin/自定义暴雨强度公式.txt"
grep -q "^entry	公式一 自定义" <<<"$own" || fail "the user's formula in the per-user folder was not used:
$own"
[ ! -s "$work/own.err" ] || fail "the file beside the installed executable was read: $(cat "$work/own.err")"

# The manual page names every command and the version option.
page=$(gzip -dc "$prefix/$mandir/man1/linsuan-cli.1.gz")
grep -q '^\.TH LINSUAN-CLI "1"' <<<"$page" || fail "manual page without its title line"
# The help's Chinese texts came through (a C locale would have turned them into "?").
grep -q '用法 / Usage' <<<"$page" || fail "manual page without the Chinese texts of the help"
for word in provinces cities formulas intensity table storm calc picture pipe ditch network version; do
  grep -q -- "$word" <<<"$page" || fail "manual page does not mention $word"
done

# The bash completion asks the installed program for the provinces and cities.
completions=/usr/share/bash-completion/bash_completion
if [ -f "$completions" ]; then
  complete_words() {
    # complete_words WORD... : what Tab offers for the last word.
    "${user_env[@]}" bash -c '
      source "$1"; source "$2"; shift 2
      COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
      COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
      _linsuan_cli; printf "%s\n" "${COMPREPLY[@]}"' \
      _ "$completions" "$share/bash-completion/completions/linsuan-cli" "$@"
  }
  check_completion() {
    local expected=$1
    shift
    local got
    got=$(complete_words "$@" | LC_ALL=C sort | tr '\n' ' ')
    [ "$got" = "$expected" ] || fail "completion of '$*': got '$got', expected '$expected'"
  }
  cli=$bin/linsuan-cli
  check_completion "table " "$cli" ta
  # An option given already is not offered again.
  check_completion "--csv --digits --formula --main-only --t --unit " "$cli" table 北京 北京 --P 5 --
  check_completion "mm mmh mmmin " "$cli" table 北京 北京 --unit mm
  check_completion "北京 " "$cli" intensity 北京
  # The city list comes from the program: every city of 广东 is offered, and only those.
  cities=$("${user_env[@]}" "$cli" cities 广东 | LC_ALL=C sort | tr '\n' ' ')
  check_completion "$cities" "$cli" intensity 广东 ""
  # Option values are no positional words: the city follows --P 5 too.
  check_completion "$cities" "$cli" calc --P 5 广东 ""
  check_completion "广东 广西 " "$cli" network chain.txt --province 广
  check_completion "$cities" "$cli" network chain.txt --province 广东 --city ""
  # Every command of the help's usage lines is offered.
  for command in $("${user_env[@]}" "$cli" --help | sed -n 's/^  linsuan-cli \([a-z]\+\)\( .*\)\?$/\1/p'); do
    [ "$(complete_words "$cli" "$command")" = "$command" ] ||
      fail "the completion does not offer the command $command"
  done
  # Every option the completion offers is one the program knows.
  for command in catalogue intensity table storm calc picture pipe ditch network; do
    for option in $(complete_words "$cli" "$command" --); do
      if "${user_env[@]}" "$cli" "$command" "$option" 2>&1 | grep -q 'unknown option'; then
        fail "the completion offers $option, which linsuan-cli $command does not know"
      fi
    done
  done
else
  echo "SKIPPED the completion check: bash-completion is not installed"
fi
echo "installed into $prefix and ran from there: passed"
