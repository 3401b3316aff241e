#!/usr/bin/env bash
# The results page as a player sees it, in headless Chromium against a local server with a
# table of three pages: the address the game opens lands on the page that holds the result,
# highlighted and scrolled into view on a phone-sized window; points are grouped as Lithuanian
# writes them; the search by name lists that name's results with their places; the footer links
# to the game's site.
# Usage: results_page.sh <protovartija-server> <screenshot folder>   (needs chromium, curl, xvfb-run, import)
set -euo pipefail
server=$1
mkdir -p "$2"
shots=$(cd "$2" && pwd)
work=$(mktemp -d)
spid=
cleanup() { [ -n "$spid" ] && kill "$spid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "$0")/../server/token.sh"

port=
for _ in $(seq 1 50); do
  p=$((20000 + RANDOM % 20000))
  (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { port=$p; break; }
done
"$server" --listen "127.0.0.1:$port" --database "sqlite:$work/results.db" --store-limit 0 --access-log off \
  2>"$work/err" &
spid=$!
base="http://127.0.0.1:$port"
for _ in $(seq 1 100); do curl -fs "$base/health" >/dev/null 2>&1 && break; sleep 0.05; done

# 70 better results, the player's, 30 worse: the player is 71st, on page 2 of 3.
for i in $(seq 1 70); do curl -fs -o /dev/null "$base/top.php?pl=$(token "0277Geresnis$i")&n=3"; done
url="$base/top.php?pl=$(token "0177Ruta Zemaite")&n=3"
curl -fs -o /dev/null "$url" || fail "storing the player's result"
for i in $(seq 1 30); do curl -fs -o /dev/null "$base/top.php?pl=$(token "0155Blogesnis$i")&n=3"; done
curl -fs -o /dev/null "$base/top.php?pl=$(token "0144Ruta Zemaite")&n=3"

chrome=(chromium --headless --no-sandbox --disable-gpu --disable-quic --no-first-run
        --disable-background-networking --disable-component-update --disable-sync)
# The address the game opened, opened again (the same result: its page, not a second entry).
"${chrome[@]}" --user-data-dir="$work/c1" --dump-dom "$url" >"$work/dom.html" 2>"$work/chrome.err" ||
  { cat "$work/chrome.err" >&2; fail "chromium could not load the page"; }
grep -qF '<tr class="you" id="jusu" tabindex="-1" autofocus=""><td class="n">71.</td><td>Ruta Zemaite</td><td class="n">7&nbsp;654&nbsp;321</td>' \
  "$work/dom.html" || fail "the player's result is not shown 71st, highlighted, with grouped points"
grep -qF '<span>2 / 3</span>' "$work/dom.html" || fail "not the page that holds the result"
grep -qF 'Jo vieta lentelėje: <strong>71</strong> iš 102.' "$work/dom.html" || fail "the place is not stated"
grep -qF '<a href="https://' "$work/dom.html" || fail "no link to the game's site"

# On a phone the row is below the first screen: the page must open scrolled to it. A real
# window (headless screenshots are taken before the page has scrolled), on a screen of its own.
cat >"$work/window.sh" <<EOS
chromium --no-sandbox --disable-gpu --no-first-run --disable-features=Translate,TranslateUI --lang=lt --user-data-dir="$work/c2" \\
  --window-position=0,0 --window-size=412,700 --app="$url" >/dev/null 2>&1 &
cpid=\$!
# Until the row is on the screen, or 30 s.
for _ in \$(seq 1 60); do
  sleep 0.5
  import -window root "$shots/e2e-results-own-row.png"
  n=\$(convert "$shots/e2e-results-own-row.png" -format %c histogram:info: | awk '/\\(33,78,109\\)/ {sub(":", "", \$1); n += \$1} END {print n + 0}')
  [ "\$n" -ge 5000 ] && break
done
kill \$cpid
wait \$cpid 2>/dev/null || true
EOS
timeout 60 xvfb-run -a -s "-screen 0 412x700x24" bash "$work/window.sh" || fail "no window of the page"
# The highlighted row is drawn in the skin's field colour: a whole row of it is on the screen.
field=$(convert "$shots/e2e-results-own-row.png" -format %c histogram:info: | awk '/\(33,78,109\)/ {sub(":", "", $1); n += $1} END {print n + 0}')
[ "$field" -ge 5000 ] || fail "the player's row is not in view ($field pixels of its colour)"

# The search by name: both of the player's results, with their places.
"${chrome[@]}" --user-data-dir="$work/c3" --dump-dom "$base/top.php?vardas=Ruta+Zemaite" >"$work/search.html" 2>/dev/null ||
  fail "chromium could not load the search"
grep -qF '<td class="n"><a href="/top.php?p=2">71.</a></td><td>Ruta Zemaite</td><td class="n">7&nbsp;654&nbsp;321</td>' \
  "$work/search.html" || fail "the search does not list the better result first, at its place"
grep -qF '<td class="n"><a href="/top.php?p=3">102.</a></td><td>Ruta Zemaite</td><td class="n">4&nbsp;321</td>' \
  "$work/search.html" || fail "the search does not list the other result at its place"
"${chrome[@]}" --user-data-dir="$work/c4" --window-size=412,700 --screenshot="$shots/e2e-results-search.png" \
  "$base/top.php?vardas=Ruta+Zemaite" >/dev/null 2>&1 || fail "no screenshot of the search"
echo ok
