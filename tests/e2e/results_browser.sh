#!/usr/bin/env bash
# The game and the results server together, in a real browser: the real game under X wins a
# cycle, the player types a name (with Lithuanian letters) into the result window, and the
# address the game opens is loaded by headless Chromium against a local server, whose page
# must show that name at the right place, highlighted.
#
# The game is the ordinary build: its opener (xdg-open) is replaced on PATH by one that writes
# the address down, and the test puts the local server where the game's built-in server base
# stands, so no second build is needed. The banks are the delivered questions with every
# correct answer moved to the first place, so the player can win by always answering 1.
#
# Usage: results_browser.sh <game folder> <question sources> <klausimynas> <protovartija-server>
#                           <the game's results server base> <screenshot folder>
# Needs DISPLAY, xdotool, import, chromium, curl, iconv.
set -euo pipefail
game=$(cd "$1" && pwd)
questions=$2
klausimynas=$3
server=$4
base=$5
mkdir -p "$6"
shots=$(cd "$6" && pwd)
work=$(mktemp -d)
gpid= spid=
cleanup() {
  [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
  [ -n "$spid" ] && kill "$spid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The game folder, with banks whose first answer is always the right one.
mkdir -p "$work/game" "$work/src" "$work/bin"
cp -r "$game/." "$work/game/"
: >"$work/game/skaityk.txt"
rm -f "$work/game"/user/kls*.us
for f in "$questions"/k*.txt; do
  awk '/^[123]: /{a[substr($0,1,1)]=substr($0,4); next}
       /^Teisingas: /{c=substr($0,12,1); o=2; print "1: " a[c];
                      for(i=1;i<=3;i++) if(i!=c){print o ": " a[i]; o++}; print "Teisingas: 1"; next}
       {print}' "$f" >"$work/src/$(basename "$f")"
done
"$klausimynas" encode "$work/src" "$work/game" >/dev/null

# The opener the game finds first on PATH: it only writes the address down.
cat >"$work/bin/xdg-open" <<OPENER
#!/bin/sh
printf '%s\n' "\$1" >>"$work/opened.txt"
OPENER
chmod +x "$work/bin/xdg-open"

# The local server, with three results already in it: two better than a first cycle, one worse.
port=
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 20000))
  (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { port=$p; break; }
done
[ -n "$port" ] || fail "no free port"
local_base="http://127.0.0.1:$port"
"$server" --listen "127.0.0.1:$port" --database "sqlite:$work/results.db" --access-log "$work/access.log" \
  2>"$work/server.err" &
spid=$!
for _ in $(seq 1 100); do curl -fs "$local_base/health" >/dev/null 2>&1 && break; sleep 0.05; done
# Tokens of 0244Jonas, 0211Ada and 0155Petras, as the game would send them.
for t in %2FmxxInm%60r%7C15%2F %2FmQQ%40c%60%7C0%2F4 %2FQTTOdsq%60r%7C218; do
  curl -fs -o /dev/null "$local_base/top.php?pl=$t&n=3" || fail "could not seed the server"
done

waitfor() {  # waitfor <window name> [<width>x<height>]: prints the window id
  local id
  for _ in $(seq 1 200); do
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null || true); do
      if [ -z "${2:-}" ]; then echo "$id"; return 0; fi
      eval "$(xdotool getwindowgeometry --shell "$id")"
      [ "${WIDTH}x${HEIGHT}" = "$2" ] && { echo "$id"; return 0; }
    done
    sleep 0.05
  done
  return 1
}

cd "$work/game"
PATH="$work/bin:$PATH" ./ProtoVartija &
gpid=$!
main=$(waitfor '^ProtoVartija 2.04$') || fail "the main window did not show"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$main")"
x0=$X y0=$Y
xdotool windowfocus --sync "$main" 2>/dev/null || true
# "Pradėti žaidimą" on the menu, then the start panel's button.
xdotool mousemove $((x0 + 508)) $((y0 + 158)) click 1
sleep 1
xdotool mousemove $((x0 + 330)) $((y0 + 428)) click 1
sleep 1
# Every answer is the first (ats1 at 65, 428); "Taip" of the confirm panel stands at 300, 328,
# "Tęsti žaidimą" of a level's message at 295, 431.
for level in 1 2 3 4 5 6 7; do
  for _ in $(seq 1 "$level"); do
    xdotool mousemove $((x0 + 120)) $((y0 + 436)) click 1
    sleep 0.3
    xdotool mousemove $((x0 + 310)) $((y0 + 335)) click 1
    sleep 2.1
  done
  [ "$level" = 1 ] && import -window root "$shots/e2e-results-level1.png"
  kill -0 "$gpid" 2>/dev/null || fail "the game ended at level $level"
  if [ "$level" -lt 7 ]; then
    xdotool mousemove $((x0 + 330)) $((y0 + 438)) click 1
    sleep 1.2
  fi
done
import -window root "$shots/e2e-results-cycle-won.png"
# "Go on with another cycle?" - no.
ask=$(waitfor '^ProtoVartija$' 297x113) || { import -window root "$shots/e2e-results-fail.png"; fail "no question after the cycle"; }
eval "$(xdotool getwindowgeometry --shell "$ask")"
xdotool mousemove $((X + 196)) $((Y + 92)) click 1
entry=$(waitfor '^ProtoVartija$' 281x153) || { import -window root "$shots/e2e-results-fail.png"; fail "no result window"; }
sleep 0.3
for _ in $(seq 1 30); do xdotool key BackSpace; done
xdotool type --delay 60 'Rūta Žemaitė 7'
sleep 0.3
import -window root "$shots/e2e-results-name.png"
xdotool key Return
for _ in $(seq 1 100); do [ -s "$work/opened.txt" ] && break; sleep 0.05; done
[ -s "$work/opened.txt" ] || fail "the game opened no address"
opened=$(head -1 "$work/opened.txt")
echo "the game opened: $opened"
case $opened in
  "${base%/}/top.php?pl="*"&n=3") ;;
  *) fail "unexpected address $opened" ;;
esac

# The name as the game stored it in its table (its typing filter decides which letters stay).
line=$(tr -d '\r' <"$work/game/user/pl.us" | grep '^0177' | head -1) || fail "the result is not in pl.us"
name=$(printf '%s' "${line:4}" | iconv -f CP1257 -t UTF-8)
echo "the name in pl.us: $name"
[ -n "$name" ] || fail "empty name"

url="$local_base${opened#"${base%/}"}"
chrome=(chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run
        --disable-background-networking --disable-component-update --disable-sync)
"${chrome[@]}" --user-data-dir="$work/chrome1" --dump-dom "$url" >"$work/dom.html" 2>"$work/chrome.err" ||
  { cat "$work/chrome.err" >&2; fail "chromium could not load the page"; }
cp "$work/dom.html" "$shots/e2e-results-page.html"
grep -qF "<tr class=\"you\" id=\"jusu\" tabindex=\"-1\" autofocus=\"\"><td class=\"n\">3.</td><td>$name</td><td class=\"n\">7&nbsp;654&nbsp;321</td>" "$work/dom.html" ||
  fail "the page does not show $name third, highlighted"
grep -qF 'Jūsų vieta lentelėje: <strong>3</strong> iš 4.' "$work/dom.html" || fail "the page does not state the place"
grep -qF '<td class="n">4.</td><td>Petras</td>' "$work/dom.html" || fail "the worse result is not below"
"${chrome[@]}" --user-data-dir="$work/chrome2" --window-size=412,700 --screenshot="$shots/e2e-results-page.png" \
  "$url" >/dev/null 2>&1 || fail "no screenshot"
[ -s "$shots/e2e-results-page.png" ] || fail "empty screenshot"
# The page's background is the default skin's table colour.
colour=$(convert "$shots/e2e-results-page.png" -format '%[pixel:p{5,650}]' info:)
case $colour in srgb\(11,50,75\) | srgba\(11,50,75,1\)) ;; *) fail "page background is $colour" ;; esac
grep -qF "$name" "$work/dom.html"
# The same address again is the same result, not a second one.
[ "$(curl -fs "$url" | grep -c 'jau buvo įrašytas')" = 1 ] || fail "the second visit stored again"
echo ok
