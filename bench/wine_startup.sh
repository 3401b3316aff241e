#!/usr/bin/env bash
# Start-up of the Windows game under wine, from process start to its 640x480 window shown,
# beside a bare SDL2 window built with the same compiler and SDL2.dll; the median of several
# runs each, their ratio, and the installer's size. Run after ./scripts/build-windows.sh.
# Usage: bench/wine_startup.sh [runs]   (BUILD_DIR as for the build scripts)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
prefix=${PV_WIN_PREFIX:-${PV_WIN_CACHE:-$HOME/.cache/protovartija-win}/prefix}
runs=${1:-5}
folder=$build/windows/ProtoVartija
setup=$build/windows/ProtoVartija-2.04-setup.exe
[ -f "$folder/ProtoVartija.exe" ] || { echo "no $folder/ProtoVartija.exe: run ./scripts/build-windows.sh" >&2; exit 1; }
wine=/usr/lib/wine/wine64
scratch=$(mktemp -d /tmp/pv-wine-bench-XXXXXX)
export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
export DISPLAY=:${PV_BENCH_DISPLAY:-79}
mkdir -p "$HOME"
Xvfb "$DISPLAY" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
trap '/usr/lib/wine/wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null; rm -rf "$scratch"' EXIT
sleep 1
"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
# One server for all runs, as on a running desktop: the runs time the programs, not its start.
/usr/lib/wine/wineserver -p &

mkdir -p "$scratch/bare" "$scratch/game"
x86_64-w64-mingw32-gcc-posix -O2 -o "$scratch/bare/bare.exe" "$root/bench/bare_window.c" \
  -I"$prefix/include/SDL2" -L"$prefix/lib" -lmingw32 -lSDL2main -lSDL2 -mwindows -static-libgcc
cp "$folder/SDL2.dll" "$scratch/bare/"
cp -r "$folder/." "$scratch/game/"
printf 'ProtoVartija\r\n' > "$scratch/game/skaityk.txt"   # not a first start: no options window

# once DIR EXE TITLE: milliseconds from start to the titled window being viewable. The program
# is ended by the id of the process this run started (wine runs it in that process), never by
# its name: a player's game of the same name stays.
once() {
  local start shown pid

  start=$(date +%s%N)
  (cd "$1" && exec "$wine" "$2" >/dev/null 2>&1) &
  pid=$!
  until xwininfo -name "$3" 2>/dev/null | grep -q IsViewable; do
    if (( $(date +%s%N) - start >= 60000000000 )); then
      kill "$pid" 2>/dev/null || true
      echo "$2: no window \"$3\" within 60 s" >&2
      exit 1
    fi
    sleep 0.005
  done
  shown=$(date +%s%N)
  echo $(((shown - start) / 1000000))
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }
once "$scratch/bare" bare.exe "bare SDL2" >/dev/null   # the first run warms the prefix
bare=$(for _ in $(seq "$runs"); do once "$scratch/bare" bare.exe "bare SDL2"; done | median)
game=$(for _ in $(seq "$runs"); do once "$scratch/game" ProtoVartija.exe "ProtoVartija 2.04"; done | median)
echo "bare SDL2 window shown:    $bare ms (median of $runs)"
echo "ProtoVartija window shown: $game ms (median of $runs)"
awk -v g="$game" -v b="$bare" 'BEGIN { printf "ratio:                     %.2f\n", g / b }'
[ -f "$setup" ] && echo "installer:                 $(($(stat -c %s "$setup") / 1024)) KiB"
