#!/usr/bin/env bash
# The real program started again and again: every start shows its main window. First on a
# display that answers only after the game has started (as a busy X server may leave a
# connection unanswered), then many starts in a row. The X server is this script's own.
# Usage: starts.sh <assembled game folder> [starts, 200]
set -euo pipefail
game=$(cd "$1" && pwd)
count=${2:-200}
work=$(mktemp -d)
pid=""
xvfb=""
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp -r "$game/." "$work/"
: > "$work/skaityk.txt"  # not a first start
cd "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

n=150
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
export DISPLAY=:$n

# xwininfo answers in milliseconds; the window counts once it is mapped. A game that ends, or
# shows nothing for a minute, fails the start.
waitshown() {
  for _ in $(seq 1 1200); do
    xwininfo -name "ProtoVartija 2.04" 2>/dev/null | grep -q IsViewable && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
stop() {
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=""
}

./ProtoVartija >/dev/null 2>&1 &
pid=$!
sleep 1
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
waitshown || fail "no main window when the display answered after the start"
stop

for i in $(seq 1 "$count"); do
  ./ProtoVartija >/dev/null 2>&1 &
  pid=$!
  waitshown || fail "start $i of $count: no main window"
  stop
done
echo "$count starts: the main window showed every time"
