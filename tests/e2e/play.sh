#!/usr/bin/env bash
# The real program in a real X server: start it from a copy of the assembled game folder,
# start a game with the mouse, drag the window, ask to close it with Alt+F4 and answer the
# exit dialog. Screenshots go to the build folder for a person to look at.
# Usage: play.sh <assembled game folder> <screenshot folder>   (needs DISPLAY, xdotool, import)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_start
main=$(waitfor '^ProtoVartija 2.04$') || fail "the main window did not show"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
x0=$X; y0=$Y
[ "$WIDTH" = 640 ] && [ "$HEIGHT" = 480 ] || fail "main window is ${WIDTH}x${HEIGHT}"
import -window root "$shots/e2e-menu.png"
grep -q ProtoVartija skaityk.txt || fail "the readme was not written"

# "Pradėti žaidimą" lies at 400..617, 149..168 of the window.
xdotool mousemove $((x0 + 508)) $((y0 + 158)) click 1
sleep 0.5
import -window root "$shots/e2e-start-panel.png"
# The start panel's button "Pradėti žaidimą" sits at the panel's +145, +48 (panel at 150, 375).
xdotool mousemove $((x0 + 330)) $((y0 + 428)) click 1
sleep 0.5
import -window root "$shots/e2e-question.png"

# Drag the window by its background, left of the question frame.
xdotool mousemove $((x0 + 20)) $((y0 + 330)) mousedown 1 mousemove $((x0 + 60)) $((y0 + 350)) mouseup 1
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
[ "$X" = $((x0 + 40)) ] && [ "$Y" = $((y0 + 20)) ] || fail "drag moved the window to $X,$Y from $x0,$y0"

# Alt+F4 asks first; "Ne" keeps the game.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --window "$main" alt+F4
sleep 0.5
n=$(xdotool search --onlyvisible --name '^ProtoVartija$' 2>/dev/null | wc -l)
[ "$n" -ge 1 ] || fail "Alt+F4 did not open the exit dialog"
import -window root "$shots/e2e-exit-dialog.png"
kill -0 "$pid" || fail "the game ended on Alt+F4"
echo "ok"
