#!/usr/bin/env bash
# The real program on a 4K screen: it chooses its scale by itself, is played with the mouse at
# that scale, steps up and down with Ctrl and +/- (stored in game.cfg), and its dialogs, the
# options window and the key capture window follow. Screenshots go to the build folder for a person
# to look at.
# Usage: scale.sh <assembled game folder> <screenshot folder>
#   (needs DISPLAY on a 3840x2160 screen, xdotool, import; the test runs it under xvfb-run)
set -euo pipefail
. "$(dirname "$0")/lib.sh"
e2e_start sed -i '/^mastelis/d' game.cfg
geometry() { eval "$(xdotool getwindowgeometry --shell "$1")"; }
# click <x> <y>: a click at a point of the main window given in its 1x design pixels.
click() { xdotool mousemove $((x0 + $1 * s + s / 2)) $((y0 + $2 * s + s / 2)) click 1; sleep 0.4; }
shot() { import -window root -crop "$((640 * s + 400))x$((480 * s + 200))+$((x0 - 200))+$((y0 - 100))" +repage "$shots/$1.png"; }

main=$(waitfor '^ProtoVartija 2.04$') || fail "the main window did not show"
sleep 0.5
geometry "$main"
x0=$X; y0=$Y
# 80 % of 3840x2160 holds 1920x1440 (Xvfb tells no DPI, so nothing caps it): 3x.
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1440 ] || fail "main window is ${WIDTH}x${HEIGHT} on a 4K screen"
s=3
[ "$x0" = $(( (3840 - 1920) / 2 )) ] && [ "$y0" = $(( (2160 - 1440) / 2 )) ] || fail "not centred: $x0,$y0"
shot e2e-scale-3x-menu

# "Pradėti žaidimą", then the start panel's button, at three times their places.
click 508 158
click 330 428
shot e2e-scale-3x-question
click 510 10  # "Grįžti", top right: back to the menu

# The options window, centred over the main window at three times its size (where the window
# stood at start: it is centred again only when it closes); a key button opens the key
# capture window beside the pointer.
click 544 253
click 252 256
shot e2e-scale-3x-key-capture
xdotool key 5
sleep 0.3
shot e2e-scale-3x-options
click 524 356  # "Gerai"

# Drag by the background: the window follows the pointer in whole 3-pixel steps.
xdotool mousemove $((x0 + 60)) $((y0 + 990)) mousedown 1 mousemove $((x0 + 150)) $((y0 + 1050)) mouseup 1
sleep 0.5
geometry "$main"
[ "$X" = $((x0 + 90)) ] && [ "$Y" = $((y0 + 60)) ] || fail "drag moved the window to $X,$Y from $x0,$y0"
x0=$X; y0=$Y

# Ctrl+minus: 2x at once, around the same centre, and stored.
xdotool windowactivate --sync "$main" 2>/dev/null || true
xdotool key --window "$main" ctrl+minus
sleep 0.5
geometry "$main"
[ "$WIDTH" = 1280 ] && [ "$HEIGHT" = 960 ] || fail "Ctrl+minus left the window at ${WIDTH}x${HEIGHT}"
[ "$X" = $((x0 + 320)) ] && [ "$Y" = $((y0 + 240)) ] || fail "the window did not keep its centre: $X,$Y"
grep -q '^mastelis=2' game.cfg || fail "the scale was not stored: $(cat game.cfg)"
x0=$X; y0=$Y; s=2
shot e2e-scale-2x-menu
click 508 158
click 330 428
shot e2e-scale-2x-question
click 510 10

# Ctrl with the "=+" key: back to 3x and stored; then down again.
xdotool key --window "$main" ctrl+equal
sleep 0.5
geometry "$main"
[ "$WIDTH" = 1920 ] && [ "$HEIGHT" = 1440 ] || fail "Ctrl+plus left the window at ${WIDTH}x${HEIGHT}"
grep -q '^mastelis=3' game.cfg || fail "the scale was not stored: $(cat game.cfg)"
xdotool key --window "$main" ctrl+minus
sleep 0.5
geometry "$main"
x0=$X; y0=$Y; s=2

# Alt+F4 asks first; its dialog is at twice its size, centred over the main window.
xdotool key --window "$main" alt+F4
sleep 0.5
exitdlg=$(xdotool search --onlyvisible --name '^ProtoVartija$' 2>/dev/null | head -1 || true)
[ -n "$exitdlg" ] || fail "Alt+F4 did not open the exit dialog"
shot e2e-scale-2x-exit-dialog
kill -0 "$pid" || fail "the game ended on Alt+F4"
echo "ok"
