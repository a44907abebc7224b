#!/usr/bin/env bash
# Installs every Debian package that building, running and testing 霖算 needs.
# Safe to run again: packages already present are left alone and apt-get update runs only
# when something is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git python3
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev libgl-dev qt6-translations-l10n
  qt6-charts-dev qt6-svg-dev
  libsqlcipher-dev sqlcipher libssl-dev
  libzip-dev zlib1g-dev libsimpleini-dev libsodium-dev libdxflib-dev
  libbenchmark-dev libmuparser-dev libeigen3-dev
  clang libclang-rt-14-dev llvm clang-format
  fonts-noto-cjk xvfb xauth
  libreoffice-calc-nogui
  dpkg-dev file help2man desktop-file-utils appstream bash-completion
  poppler-utils
  python3-ezdxf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
