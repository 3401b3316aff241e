#!/usr/bin/env bash
# Installs the Debian packages the build, the game and the tests need. Safe to run again:
# it asks apt only for what is missing.
set -euo pipefail
pkgs=(build-essential cmake ccache pkg-config
      libsdl2-dev libsdl2-ttf-dev libfreetype-dev libpng-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      xvfb xauth xdotool imagemagick x11-apps x11-utils xcompmgr
      fonts-wine binutils-mingw-w64-x86-64
      clang libclang-rt-14-dev
      libsqlite3-dev libpqxx-dev postgresql curl chromium wrk
      libboost1.81-dev)
missing=()
# The Debian packages and their tests (scripts/build-packages.sh, tests/packages/).
pkgs+=(debhelper dpkg-dev lintian appstream systemd passwd)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
