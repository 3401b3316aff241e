#!/usr/bin/env bash
# Builds the Windows game folder and its installer from Linux:
#   ./scripts/build-windows.sh            -> $BUILD_DIR/windows/ProtoVartija-2.04-setup.exe
#   ./scripts/build-windows.sh --deps     only the cross-built libraries (cache)
# Installs the Debian packages it needs, cross-builds SDL2 (with scripts/patches), FreeType,
# HarfBuzz and SDL2_ttf (and GoogleTest for the Windows tests) from Debian's own sources into a
# cache outside the clone (PV_WIN_CACHE, default ~/.cache/protovartija-win), rebuilt when
# missing, then builds the game with mingw-w64 and packs the installer with NSIS. The Linux
# build (BUILD_DIR) is made first: its build-time tools make the game folder's data, which is
# the same on both systems.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
winbuild=$build/windows
cache=${PV_WIN_CACHE:-$HOME/.cache/protovartija-win}
prefix=$cache/prefix
toolchain=$root/cmake/mingw-w64.cmake
export PV_WIN_PREFIX=$prefix
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-/work}

log() { printf '[build-windows] %s\n' "$*" >&2; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

setup_packages() {
  local pkgs=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 nsis wine64
              liblnk-utils dpkg-dev cmake ccache xvfb xauth x11-utils xdotool imagemagick
              googletest fonts-wine)
  local missing=() p
  for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
    as_root apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# A deb-src entry for the Debian archive and suites this machine already installs from, so
# that the libraries are built from exactly the sources of the packages it runs.
ensure_deb_src() {
  local list=/etc/apt/sources.list.d/protovartija-deb-src.sources
  if apt-get source --print-uris -qq libsdl2 >/dev/null 2>&1 &&
     [ -n "$(apt-get source --print-uris -qq libsdl2 2>/dev/null)" ]; then
    return 0
  fi
  local tmp
  tmp=$(mktemp)
  # deb822 files: every enabled stanza of type deb that points at a Debian archive.
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    [ "$f" = "$list" ] && continue
    awk -v RS= -v ORS='\n\n' '
      /(^|\n)Types:[^\n]*(^| )deb( |\n|$)/ && /URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ {
        gsub(/(^|\n)#[^\n]*/, "");
        sub(/Types:[^\n]*/, "Types: deb-src");
        print
      }' "$f" >>"$tmp"
  done
  # One-line entries of sources.list(.d/*.list).
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    awk '$1 == "deb" && $0 ~ /debian/ {
           line = $0; sub(/^deb/, "", line);
           n = split(line, w, " "); opts = ""; i = 1;
           if (w[1] ~ /^\[/) { while (i <= n && w[i] !~ /\]$/) { opts = opts w[i] " "; i++ } opts = opts w[i]; i++ }
           uri = w[i]; suite = w[i + 1]; comps = "";
           for (j = i + 2; j <= n; j++) comps = comps " " w[j];
           printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:%s\n\n", uri, suite, comps
         }' "$f" >>"$tmp"
  done
  if ! [ -s "$tmp" ]; then
    rm -f "$tmp"
    log "no Debian archive found in the apt sources; cannot add a deb-src entry"
    exit 1
  fi
  log "adding deb-src entries for the configured Debian archive ($list)"
  as_root install -m 0644 "$tmp" "$list"
  rm -f "$tmp"
  as_root apt-get -o DPkg::Lock::Timeout=600 update -qq
}

# Fetches and unpacks one Debian source package into $cache/src, once.
fetch_source() {
  local pkg=$1 dir
  mkdir -p "$cache/src"
  dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
  if [ -z "$dir" ]; then
    (cd "$cache/src" && apt-get source -qq "$pkg" >&2)
    dir=$(find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -n1)
  fi
  [ -n "$dir" ] || { log "source of $pkg not found"; exit 1; }
  echo "$dir"
}

# Our fixes to a library (scripts/patches/<source package>/*.patch), applied once to its unpacked
# source; a patch already there is left alone.
apply_patches() {
  local package=$1 src=$2 p
  for p in "$root/scripts/patches/$package"/*.patch; do
    [ -e "$p" ] || continue
    patch -d "$src" -p1 -R -s -f --dry-run <"$p" >/dev/null 2>&1 && continue
    log "patching $(basename "$src") with $package/$(basename "$p")"
    patch -d "$src" -p1 -N -s <"$p" >&2 || { log "$p does not apply to $(basename "$src")"; exit 1; }
  done
}

# Configures, builds and installs one CMake project into the prefix, at low priority
# (the machine's cores are shared).
cmake_install() {
  local name=$1 src=$2
  shift 2
  local b=$cache/build/$name
  rm -rf "$b"
  cmake -S "$src" -B "$b" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache "$@" >"$cache/$name.log" 2>&1 ||
    { tail -n 40 "$cache/$name.log"; exit 1; }
  nice -n 10 cmake --build "$b" -j"$(nproc)" >>"$cache/$name.log" 2>&1 || { tail -n 40 "$cache/$name.log"; exit 1; }
  cmake --install "$b" >>"$cache/$name.log" 2>&1 || { tail -n 40 "$cache/$name.log"; exit 1; }
  rm -rf "$b"
}

# Each library is built once; a stamp names the source it came from, and a missing stamp or
# installed file means build it again (a new stamp name, as for a new patch, builds it again).
# from_debian STAMP INSTALLED PACKAGE NAME [cmake args]: one library from a Debian source package.
from_debian() {
  local stamp=$cache/stamps/$1 installed=$prefix/$2 package=$3 name=$4 src
  local build=$1
  shift 4
  [ -f "$stamp" ] && [ -f "$installed" ] && return 0
  src=$(fetch_source "$package")
  apply_patches "$package" "$src"
  log "cross-building $name from $(basename "$src")"
  cmake_install "$build" "$src" "$@"
  basename "$src" >"$stamp"
}

build_deps() {
  mkdir -p "$prefix" "$cache/stamps"
  # Patched: a shaped window's region is exactly its shape (scripts/patches/libsdl2).
  from_debian sdl2-shape-region bin/SDL2.dll libsdl2 SDL2 -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL_TESTS=OFF
  from_debian freetype lib/libfreetype.a freetype FreeType -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
  # HarfBuzz places the glyphs as the Linux SDL2_ttf does (Debian builds it with HarfBuzz);
  # without it SDL2_ttf's own layout spaces some letters of the bitmap fonts differently.
  from_debian harfbuzz lib/libharfbuzz.a harfbuzz HarfBuzz -DBUILD_SHARED_LIBS=OFF -DHB_HAVE_FREETYPE=ON \
    -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF -DHB_HAVE_INTROSPECTION=OFF \
    -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF
  # HarfBuzz is C++: its runtime goes into SDL2_ttf.dll statically, like the game's own.
  local mingw=x86_64-w64-mingw32-g++-posix
  local hb_links="$prefix/lib/libfreetype.a;$($mingw -print-file-name=libstdc++.a);$($mingw -print-file-name=libwinpthread.a)"
  from_debian sdl2-ttf-harfbuzz bin/SDL2_ttf.dll libsdl2-ttf SDL2_ttf -DBUILD_SHARED_LIBS=ON \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -Dharfbuzz_LINK_LIBRARIES="$hb_links" \
    -DCMAKE_SHARED_LINKER_FLAGS="-static-libgcc" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_INSTALL=ON
  local stamp=$cache/stamps/googletest
  if ! [ -f "$stamp" ] || ! [ -f "$prefix/lib/libgtest.a" ]; then
    log "cross-building GoogleTest from /usr/src/googletest"
    cmake_install googletest /usr/src/googletest -DBUILD_SHARED_LIBS=OFF -Dgtest_disable_pthreads=OFF
    dpkg-query -W -f='${Version}\n' googletest >"$stamp"
  fi
}

setup_packages
ensure_deb_src
build_deps
[ "${1:-}" = "--deps" ] && exit 0

# The game folder's data (question banks, skins, the skin library, the animation) and the
# icon come from the Linux build's tools; they are the same bytes on both systems.
log "building the game folder's data on Linux ($build)"
if ! [ -f "$build/CMakeCache.txt" ]; then
  "$root/scripts/setup.sh"
  cmake -S "$root" -B "$build" -DPV_WERROR="${PV_WERROR:-OFF}" -DPV_SANITIZE="${PV_SANITIZE:-OFF}" >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target gamefolder >/dev/null

mkdir -p "$winbuild"
convert "$build/game/icon.png" -define icon:auto-resize=48,32,16 "$winbuild/ProtoVartija.ico"

log "cross-building the game for Windows ($winbuild/cmake)"
cmake -S "$root" -B "$winbuild/cmake" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DPV_WERROR="${PV_WERROR:-OFF}" -DPV_WINDOWS_ICON="$winbuild/ProtoVartija.ico" \
  -DPV_HOST_BUILD_DIR="$build" >/dev/null
cmake --build "$winbuild/cmake" -j"$(nproc)"

# The Windows game folder: the Linux one's data, the Windows programs and the DLLs they need.
folder=$winbuild/ProtoVartija
log "assembling $folder"
rm -rf "$folder"
mkdir -p "$folder"
(cd "$build/game" && tar --exclude=./ProtoVartija --exclude=./Diegiklis --exclude=./icon.png \
   --exclude='./user/kls*.us' --exclude='./svs/*' --exclude=./skaityk.txt --exclude=./key.cfg -cf - .) |
  (cd "$folder" && tar -xf -)
for exe in ProtoVartija Diegiklis; do
  x86_64-w64-mingw32-strip -o "$folder/$exe.exe" "$winbuild/cmake/$exe.exe"
done
cp "$prefix/bin/SDL2.dll" "$prefix/bin/SDL2_ttf.dll" "$folder/"
x86_64-w64-mingw32-strip "$folder/SDL2.dll" "$folder/SDL2_ttf.dll"
# Nothing may need the compiler's runtime DLLs, which a player's Windows does not have.
for f in "$folder"/*.exe "$folder"/SDL2*.dll; do
  if x86_64-w64-mingw32-objdump -p "$f" | grep -iE 'DLL Name: *(libstdc|libgcc|libwinpthread)'; then
    log "$f needs a compiler runtime DLL"
    exit 1
  fi
done

log "packing the installer"
# The uninstall entry's links are the game's own addresses, as this build has them.
cached() { sed -n "s/^$1:[A-Z]*=//p" "$winbuild/cmake/CMakeCache.txt"; }
makensis -INPUTCHARSET UTF8 -V2 -WX -DGAMEDIR="$folder" -DICON="$winbuild/ProtoVartija.ico" \
  -DGAME_SITE="$(cached PV_GAME_SITE)" -DHELP_PAGE="$(cached PV_HELP_PAGE)" \
  -DOUTFILE="$winbuild/ProtoVartija-2.04-setup.exe" "$root/installer/protovartija.nsi" >/dev/null
log "done: $winbuild/ProtoVartija-2.04-setup.exe ($(du -k "$winbuild/ProtoVartija-2.04-setup.exe" | cut -f1) KiB)"
