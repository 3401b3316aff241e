#!/usr/bin/env bash
# The Windows installer end to end under wine, in a fresh, isolated wine prefix and home:
# silent install, the uninstall entry's values, the desktop shortcut Diegiklis made (read back
# with lnkinfo), the game window Diegiklis started (640x480, "ProtoVartija 2.04", no
# see-through green left) with screenshots, a short game played by keys (the used-question
# marks written with CR LF), a game saved under a name with Lithuanian letters, a second
# installation refused while the game runs, Alt+F4 and the exit question, the game without its
# fonts still drawing its texts, and a silent uninstall that keeps the player's results, saved
# games and settings.
# Usage: wine-e2e.sh <setup.exe> <screenshot folder>   (run inside an X server: xvfb-run)
set -euo pipefail
setup=$(readlink -f "${1:?setup.exe}")
mkdir -p "${2:?screenshot folder}"
shots=$(cd "$2" && pwd)
wine=${WINE:-/usr/lib/wine/wine64}
scratch=$(mktemp -d /tmp/pv-wine-e2e-XXXXXX)
export HOME=$scratch/home WINEPREFIX=$scratch/prefix WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
mkdir -p "$HOME"
cleanup() { /usr/lib/wine/wineserver -k 2>/dev/null || true; rm -rf "$scratch"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
t0=$(date +%s.%N)
stamp() { awk -v a="$t0" -v b="$(date +%s.%N)" -v m="$*" 'BEGIN { printf "%6.1f s  %s\n", b - a, m }'; }

"$wine" wineboot -i >/dev/null 2>&1
/usr/lib/wine/wineserver -w
stamp "fresh prefix"

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -1)
game=$user_dir/AppData/Local/Programs/ProtoVartija
day_before=$(date +%Y%m%d)
"$wine" "$setup" /S
stamp "silent install returned"
[ -f "$game/ProtoVartija.exe" ] || fail "nothing installed in $game"
[ -f "$game/Pasalinti.exe" ] || fail "no uninstaller"

# The uninstall entry, as the system's list of programs shows it.
entry=$("$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\ProtoVartija' 2>/dev/null | tr -d '\r')
echo "$entry" > "$shots/wine-uninstall-entry.txt"
value() { awk -v k="$1" '$1 == k { $1 = ""; $2 = ""; sub(/^ +/, ""); print }' <<<"$entry"; }
[ "$(value Publisher)" = "ProtoVartijos komanda" ] || fail "uninstall entry Publisher: $entry"
installed=$(value InstallDate)
[ "$installed" = "$day_before" ] || [ "$installed" = "$(date +%Y%m%d)" ] || fail "uninstall entry InstallDate: $entry"
size=$(value EstimatedSize)
[[ "$size" =~ ^0x[0-9a-f]+$ ]] && (( size > 1024 )) || fail "uninstall entry EstimatedSize (KiB): $entry"
[[ "$(value HelpLink)" =~ ^https?://. ]] || fail "uninstall entry HelpLink: $entry"
[[ "$(value URLInfoAbout)" =~ ^https?://. ]] || fail "uninstall entry URLInfoAbout: $entry"
[ "$(value DisplayName)" = "ProtoVartija 2.04" ] || fail "uninstall entry DisplayName: $entry"
stamp "uninstall entry checked"

# main_window [--onlyvisible]: the id of the game's main window, waiting up to 60 s for it.
main_window() {
  local w
  for _ in $(seq 1 600); do
    w=$(xdotool search "$@" --name '^ProtoVartija 2.04$' 2>/dev/null | head -1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
# The game Diegiklis started. On a first start the options window stands in front of it, so it
# is not yet visible.
id=$(main_window) || fail "the game's window did not show"
stamp "game window shown"
geometry=$(xwininfo -id "$id")
echo "$geometry" | grep -q 'Width: 640' && echo "$geometry" | grep -q 'Height: 480' ||
  fail "the game window is not 640x480: $geometry"

# dialog W H [TRIES]: the position "X Y" of the visible game dialog of that size, waiting for
# it up to TRIES tenths of a second (10 s).
dialog() {
  local w
  for _ in $(seq 1 "${3:-100}"); do
    for w in $(xdotool search --onlyvisible --name '^ProtoVartija$' 2>/dev/null); do
      eval "$(xdotool getwindowgeometry --shell "$w")"
      [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && { echo "$X $Y"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# no_key_colour SHOT X Y W H: no pixel of that part of the screenshot is the skins' see-through
# pure green (0, 255, 0): a shaped window's region is exactly its shape.
no_key_colour() {
  local green
  green=$(convert "$1" -crop "$4x$5+$2+$3" +repage txt:- | grep -c '#00FF00' || true)
  [ "$green" = 0 ] || fail "$green pure green pixels in $(basename "$1") at $4x$5+$2+$3"
}
# click X Y: a click at that point of the screen, as a player's: the pointer rests there first
# (wine takes a click that arrives with the move to a window just shown as a move only).
click() { xdotool mousemove "$1" "$2"; sleep 0.3; xdotool click 1; sleep 1; }

read -r ox oy < <(dialog 513 273) || fail "the first start did not show the options window"
sleep 1
import -window root "$shots/wine-options.png"
click $((ox + 460)) $((oy + 252))   # "Gerai"
eval "$(xdotool getwindowgeometry --shell "$id")"
x0=$X; y0=$Y
import -window root "$shots/wine-menu.png"
no_key_colour "$shots/wine-menu.png" "$x0" "$y0" 640 480
# Under wine a window that becomes active when a modal one closes may take its first click as
# activation only: the first click goes to the window's background.
click $((x0 + 20)) $((y0 + 330))

# A short game by keys: "2" and "T" (yes) until the marks of asked questions are written (a
# wrong answer or a new level writes them); Enter closes the notices on the way.
click $((x0 + 508)) $((y0 + 158))   # "Pradėti žaidimą"
click $((x0 + 330)) $((y0 + 428))   # the start panel's "Pradėti žaidimą"
import -window root "$shots/wine-question.png"
marks=$game/user/kls1.us
for _ in $(seq 1 12); do
  xdotool key 2; sleep 0.7; xdotool key t; sleep 1.5
  grep -q $'^b\r$' "$marks" 2>/dev/null && break
  xdotool key Return; sleep 1
done
import -window root "$shots/wine-answered.png"
grep -q $'^b\r$' "$marks" 2>/dev/null || fail "no asked question is marked in user\\kls1.us"
[ "$(head -n1 "$marks")" = $'[!] Nekeisti sio failo!\r' ] || fail "kls1.us header: $(head -n1 "$marks" | od -c)"
grep -qv $'\r$' "$marks" && fail "kls1.us has a line without CR LF"
stamp "short game played by keys"

# Where that game ended depends on the draw; the next steps start from a fresh game.
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
(cd "$game" && exec "$wine" ProtoVartija.exe >/dev/null 2>&1 &)
id=$(main_window --onlyvisible) || fail "the game did not start again"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$id")"
x0=$X; y0=$Y
click $((x0 + 508)) $((y0 + 158))
click $((x0 + 330)) $((y0 + 428))

# A saved game under a name with Lithuanian letters: names cannot be typed with them, but a
# saved game's name is picked from the list, and saving over it asks first.
saved="$game/svs/Žaidimasąčę"
printf 'senas\r\n' > "$saved"
click $((x0 + 548)) $((y0 + 9))     # "Išsaugoti" in the window's top bar
read -r sx sy < <(dialog 273 217) || fail "the save window did not show"
click $((sx + 40)) $((sy + 36))     # the first (only) name in the list
click $((sx + 196)) $((sy + 112))   # "Išsaugoti"
read -r qx qy < <(dialog 297 113) || fail "saving over a game did not ask first"
import -window root "$shots/wine-overwrite.png"
# "Taip". Under wine the first click on this question, shown from a click in another modal
# window, only activates it (on Linux the first click answers); a second click answers.
for _ in 1 2; do
  click $((qx + 108)) $((qy + 92))
  dialog 297 113 1 >/dev/null || break
done
record=$(cat "$saved")
[[ "$record" =~ ^[0-9]+$'\r'$ ]] || fail "the saved game holds: $(od -c "$saved" | head -3)"
stamp "saved under a Lithuanian name"

# Installing again while the game runs: the installer finds it before any file is replaced
# and, silent, gives up (it asks to close the game when it has pages).
before=$(stat -c %Y "$game/ProtoVartija.exe")
rc=0
"$wine" "$setup" /S || rc=$?
[ "$rc" = 3 ] || fail "installing over the running game returned $rc"
[ "$(stat -c %Y "$game/ProtoVartija.exe")" = "$before" ] || fail "the installer replaced the running game's program"
main_window --onlyvisible >/dev/null || fail "the game is gone after the refused installation"
stamp "the running game was found before its files were replaced"

# The shortcut on the desktop.
link=$(find -L "$user_dir" "$HOME" -name 'ProtoVartija.lnk' -path '*esktop*' 2>/dev/null | head -1)
[ -n "$link" ] || fail "no ProtoVartija.lnk on the desktop: $(find -L "$user_dir" "$HOME" -name "*.lnk" 2>/dev/null)"
info=$(lnkinfo "$link")
echo "$info" > "$shots/wine-shortcut.txt"
grep -Eq 'Local path[[:space:]]*:.*\\AppData\\Local\\Programs\\ProtoVartija\\ProtoVartija\.exe' <<<"$info" ||
  fail "shortcut target: $info"
grep -Eq 'Working directory[[:space:]]*:.*\\ProtoVartija\\$' <<<"$info" || fail "working folder: $info"
grep -Eq 'Icon location[[:space:]]*:.*ProtoVartija\.exe' <<<"$info" || fail "icon: $info"
# Empty strings may be stored; they must stay empty.
grep -Eq 'Command line arguments[[:space:]]*:[[:space:]]*[^[:space:]]' <<<"$info" && fail "the shortcut has arguments: $info"
grep -Eq 'Description[[:space:]]*:[[:space:]]*[^[:space:]]' <<<"$info" && fail "the shortcut has a description: $info"
grep -Eq 'Icon index[[:space:]]*:[[:space:]]*0$' <<<"$info" || fail "icon index: $info"
grep -Eq 'Hot Key value[[:space:]]*:[[:space:]]*0$' <<<"$info" || fail "hot key: $info"
stamp "shortcut checked"

# The game ends through its exit question: Alt+F4, then "T" (yes).
click $((x0 + 20)) $((y0 + 330))     # the window's background: the keyboard goes to it
xdotool key alt+F4
dialog 377 209 >/dev/null || fail "Alt+F4 did not ask whether to leave"
import -window root "$shots/wine-exit.png"
xdotool key t
for _ in $(seq 1 100); do xdotool search --name '^ProtoVartija 2.04$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --name '^ProtoVartija 2.04$' >/dev/null 2>&1 && fail "the game did not end after the exit question"
/usr/lib/wine/wineserver -w
stamp "game closed"

# With the game's fonts missing it still draws its texts, with fonts the system has (wine's
# fonts folder is empty; its font list names the host's). Each missing font's message is
# answered first: any other window shown before the main one.
nofonts="$user_dir/ProtoVartija be šriftų"
cp -r "$game" "$nofonts"
rm -rf "$nofonts/fonts"
(cd "$nofonts" && exec "$wine" ProtoVartija.exe >/dev/null 2>&1 &)
screen_w=$(xwininfo -root | awk '/Width:/ { print $2 }')
id=
for _ in $(seq 1 300); do
  id=$(xdotool search --onlyvisible --name '^ProtoVartija 2.04$' 2>/dev/null | head -1 || true)
  [ -n "$id" ] && break
  for w in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    [ "$WIDTH" -lt "$screen_w" ] || continue
    xdotool windowfocus "$w" 2>/dev/null && xdotool key Return
    sleep 0.5
  done
  sleep 0.2
done
[ -n "$id" ] || fail "the game without its fonts did not show its window"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$id")"
import -window root "$shots/wine-menu-without-fonts.png"
# Light pixels of the caption "Pradėti žaidimą" on its dark button.
lit=$(convert "$shots/wine-menu-without-fonts.png" -crop "160x18+$((X + 440))+$((Y + 148))" +repage \
        -colorspace gray txt:- | awk -F'[(,)]' 'NR > 1 && $3 + 0 >= 120 { n++ } END { print n + 0 }')
(( lit > 20 )) || fail "the game without its fonts drew no menu text ($lit light pixels)"
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w
rm -rf "$nofonts"
stamp "texts drawn without the game's fonts"

# The player's files, settings among them, survive a silent uninstall.
[ -f "$game/game.cfg" ] || fail "no game.cfg after playing"
[ -f "$game/key.cfg" ] || printf '1\r\n2\r\n3\r\nT\r\nN\r\n' > "$game/key.cfg"
settings=$(cat "$game/game.cfg" "$game/key.cfg" | md5sum)
"$wine" "$game/Pasalinti.exe" /S
/usr/lib/wine/wineserver -w
for _ in $(seq 1 100); do [ -f "$game/ProtoVartija.exe" ] || break; sleep 0.1; done
[ -f "$game/ProtoVartija.exe" ] && fail "the uninstaller left the program"
[ -f "$game/user/pl.us" ] || fail "the uninstaller removed the results"
[ -f "$saved" ] || fail "the uninstaller removed the saved games"
[ -f "$game/game.cfg" ] && [ -f "$game/key.cfg" ] || fail "the uninstaller removed game.cfg or key.cfg"
[ "$(cat "$game/game.cfg" "$game/key.cfg" | md5sum)" = "$settings" ] || fail "the uninstaller changed the settings"
[ -e "$link" ] && fail "the uninstaller left the desktop shortcut"
stamp "uninstalled, results kept"
echo ok
