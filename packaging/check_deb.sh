#!/usr/bin/env bash
# Checks the Debian package: its fields, its dependencies computed from the libraries, and its
# file list (programs, menu entry, icon sizes, metadata, manual page, completion). As root on a
# Debian system it also installs the package with apt-get, runs the installed programs, removes
# the package again and checks that nothing of it is left.
#   check_deb.sh PACKAGE.deb
set -euo pipefail
deb=$1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$deb" ] || fail "no package at $deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = linsuan ] || fail "package name: $(field Package)"
for name in Version Maintainer Description Section Architecture; do
  [ -n "$(field "$name")" ] || fail "the package has no $name field"
done
depends=$(field Depends)
# Computed from the libraries the programs link, not written by hand.
for library in libqt6core6 libqt6widgets6 libqt6gui6 libsqlcipher libzip libsodium libdxflib libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
echo "Depends: $depends"

files=$(dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|')
expected=(
  /usr/bin/linsuan /usr/bin/linsuan-cli
  /usr/share/linsuan/res/
  /usr/share/linsuan/manual/manual.html
  /usr/share/applications/linsuan.desktop
  /usr/share/icons/hicolor/scalable/apps/linsuan.svg
  /usr/share/metainfo/io.github.linsuan.linsuan.metainfo.xml
  /usr/share/man/man1/linsuan-cli.1.gz
  /usr/share/bash-completion/completions/linsuan-cli
)
for size in 16 24 32 48 64 128 256; do
  expected+=("/usr/share/icons/hicolor/${size}x${size}/apps/linsuan.png")
done
# linsuan-cli's drawing module, in the library folder of the package's prefix.
module=$(grep -E '^/usr/lib/([^/]+/)?linsuan/linsuan-drawing\.so$' <<<"$files") ||
  fail "the package lacks linsuan-cli's drawing module (/usr/lib/.../linsuan/linsuan-drawing.so)"
expected+=("$module")
for f in "${expected[@]}"; do
  grep -qxF -- "$f" <<<"$files" || fail "the package lacks $f"
done
echo "the package holds ${#expected[@]} expected files"
page=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/man/man1/linsuan-cli.1.gz | gzip -dc)
grep -q '用法 / Usage' <<<"$page" || fail "the manual page lost the Chinese texts of the help"
grep -q '软件说明书' <<<"$page" || fail "the manual page does not point to the user manual"
# The printed manual (its name is looked at in the archive itself: listings may quote the
# Chinese letters of a name).
unpacked=$(mktemp)
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/linsuan/软件说明书.pdf >"$unpacked" ||
  fail "the package lacks the manual /usr/share/linsuan/软件说明书.pdf"
[ "$(head -c 5 "$unpacked")" = "%PDF-" ] || fail "/usr/share/linsuan/软件说明书.pdf is no PDF"
rm -f "$unpacked"
# Every picture the help page shows travels with it.
html=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/linsuan/manual/manual.html)
pictures=$(grep -o 'src="images/[^"]*"' <<<"$html" | sed 's/^src="//; s/"$//' | sort -u)
[ -n "$pictures" ] || fail "the help page shows no pictures"
for picture in $pictures; do
  grep -qxF -- "/usr/share/linsuan/manual/$picture" <<<"$files" ||
    fail "the package lacks $picture of the help page"
done


if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIPPED installing the package: needs root and apt-get"
  exit 0
fi
if dpkg-query -W -f='${Status}' linsuan 2>/dev/null | grep -q 'install ok installed'; then
  fail "linsuan is installed already; remove it first"
fi
export DEBIAN_FRONTEND=noninteractive
apt-get install -y -qq "$(realpath "$deb")" >/dev/null || fail "apt-get install"
trap 'apt-get remove -y -qq linsuan >/dev/null 2>&1 || true' EXIT
installed=$(dpkg -L linsuan)
for f in "${expected[@]}"; do
  grep -qxF -- "${f%/}" <<<"$installed" || fail "dpkg -L linsuan lacks $f"
done
[ -s /usr/share/linsuan/软件说明书.pdf ] || fail "the manual is not installed"
home=$(mktemp -d)
trap 'apt-get remove -y -qq linsuan >/dev/null 2>&1 || true; rm -rf "$home"' EXIT
HOME=$home linsuan-cli --version
HOME=$home linsuan-cli intensity 北京 北京 --P 5 --t 5 | grep -q '^q	' || fail "installed linsuan-cli"
HOME=$home linsuan-cli picture 北京 北京 "$home/公式.png" && [ -s "$home/公式.png" ] ||
  fail "installed linsuan-cli picture"
env -u DISPLAY -u QT_QPA_PLATFORM HOME="$home" linsuan --version | grep -q '^linsuan ' ||
  fail "installed linsuan --version"

apt-get remove -y -qq linsuan >/dev/null || fail "apt-get remove"
trap 'rm -rf "$home"' EXIT
dpkg-query -W -f='${Status}' linsuan 2>/dev/null | grep -q 'install ok installed' &&
  fail "still installed after apt-get remove"
for f in "${expected[@]}"; do
  [ ! -e "$f" ] || fail "left after removal: $f"
done
[ ! -e /usr/share/linsuan ] || fail "left after removal: /usr/share/linsuan"
echo "installed with apt-get, ran, removed without leftovers: passed"
