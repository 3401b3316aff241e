#!/usr/bin/env bash
# Builds the Debian packages protovartija_<version>_amd64.deb (the game) and
# protovartija-server_<version>_amd64.deb (the results server) with dpkg-buildpackage from a clean
# copy of the tree, into build/packages (BUILD_DIR/packages), and checks them with lintian: any
# error or warning fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
out=$build/packages
"$root/scripts/setup.sh"

version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
work=$out/src
src=$work/protovartija-$version
rm -rf "$work"
mkdir -p "$src"
# The tree's own files (tracked or new, not ignored): never a build folder or a played game folder.
if git -C "$root" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$root" ls-files -z --cached --others --exclude-standard |
    tar -C "$root" --null --ignore-failed-read -T - -cf - | tar -xf - -C "$src"
else
  tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -xf - -C "$src"
fi

jobs=$(nproc)
((jobs > 4)) && jobs=4
# debhelper gives the build a home of its own: the compiler cache is named here.
CCACHE_DIR=${CCACHE_DIR:-$(ccache -k cache_dir 2>/dev/null || echo "$HOME/.cache/ccache")}
export CCACHE_DIR CCACHE_BASEDIR=$src
(cd "$src" && dpkg-buildpackage -b -us -uc -j"$jobs")

rm -f "$out"/*.deb
# The two packages, their debugging symbols (-dbgsym) and the build's record.
mv -f "$work"/*_"${version}"_"${arch}".deb "$work/protovartija_${version}_${arch}.changes" \
  "$work/protovartija_${version}_${arch}.buildinfo" "$out/"
# PV_KEEP_PACKAGE_TREE=1 keeps the build tree, to look into.
[ "${PV_KEEP_PACKAGE_TREE:-0}" = 1 ] || rm -rf "$work"
lintian --fail-on error,warning --display-info --info "$out/protovartija_${version}_${arch}.changes"
echo "Packages: $out/protovartija_${version}_${arch}.deb $out/protovartija-server_${version}_${arch}.deb"
