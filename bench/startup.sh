#!/usr/bin/env bash
# Measures the real program under Xvfb: time from process start to the main window shown,
# peak memory, CPU used while idle on the menu for 10 s, and CPU used for 10 s while the credits
# window plays its animation.
# Usage: bench/startup.sh <assembled game folder>
# PV_BENCH_SCREEN (default 1024x768) sets the screen; PV_BENCH_SCALE=N starts with "mastelis=N".
set -euo pipefail
game=$(cd "${1:?game folder}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$game/." "$work/"
: > "$work/skaityk.txt"   # not a first start: no options window before the menu
if [ -n "${PV_BENCH_SCALE:-}" ]; then
  sed -i '/^mastelis/d' "$work/game.cfg"
  printf 'mastelis=%s\r\n' "$PV_BENCH_SCALE" >> "$work/game.cfg"
fi
export DISPLAY=:${PV_BENCH_DISPLAY:-77}
Xvfb "$DISPLAY" -screen 0 "${PV_BENCH_SCREEN:-1024x768}x24" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
cd "$work"
start=$(date +%s%N)
./ProtoVartija &
pid=$!
# xwininfo answers in a few milliseconds (xdotool's search takes hundreds); the window counts
# as shown once it is mapped (the toolkit creates it hidden just before).
until xwininfo -name "ProtoVartija 2.04" 2>/dev/null | grep -q IsViewable; do sleep 0.002; done
shown=$(date +%s%N)
echo "start-up to main window shown: $(( (shown - start) / 1000000 )) ms"
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
# The start's last steps (the first paints, the readme) are not idle time.
sleep 1
t0=$(ticks)
sleep 10
t1=$(ticks)
hz=$(getconf CLK_TCK)
echo "CPU while idle on the menu for 10 s: $(( (t1 - t0) * 1000 / hz )) ms"
# "Apie" on the menu (its label's centre in the main window, 556, 313 at 1x) opens the credits
# window; the window's width tells the scale it chose.
read -r wx wy ww < <(xwininfo -name "ProtoVartija 2.04" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} END {print x, y, w}')
s=$((ww / 640))
echo "scale: ${s}x"
xdotool mousemove $((wx + 556 * s + s / 2)) $((wy + 313 * s + s / 2)) click 1
sleep 1
t0=$(ticks)
sleep 10
t1=$(ticks)
echo "CPU with the credits window open for 10 s: $(( (t1 - t0) * 1000 / hz )) ms"
xdotool search --onlyvisible --name '^ProtoVartija$' >/dev/null 2>&1 || echo "(the credits window did not open: the figure above is idle time)"
echo "peak memory: $(awk '/VmHWM/ {print $2, $3}' "/proc/$pid/status")"
kill "$pid"
