#!/usr/bin/env bash
# The game installed by `cmake --install` under a prefix of its own and started through its
# launcher: the player's folder is made with links into that prefix, and the launcher becomes the
# game running in that folder. The game draws off screen here and is ended by its pid.
# Usage: installed.sh <build folder>
set -euo pipefail
work=$(mktemp -d)
pid=
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$1" --prefix "$work/opt" --component game >/dev/null
mkdir "$work/home"
env -i HOME="$work/home" SDL_VIDEODRIVER=offscreen "$work/opt/games/protovartija" &
pid=$!
folder=$work/home/.local/share/protovartija
for _ in $(seq 1 100); do
  [ "$(readlink "/proc/$pid/exe" || true)" = "$work/opt/libexec/protovartija/ProtoVartija" ] && break
  sleep 0.05
done
[ "$(readlink "/proc/$pid/exe")" = "$work/opt/libexec/protovartija/ProtoVartija" ] || fail "the launcher did not become the game"
[ "$(readlink "/proc/$pid/cwd")" = "$folder" ] || fail "the game does not run in the player's folder"
for f in kls klausimai.txt avi fonts protovartija.dll skins/Gintaras; do
  [ "$(readlink "$folder/$f")" = "$work/opt/share/games/protovartija/$f" ] || fail "$f: $(readlink "$folder/$f")"
done
[ -f "$work/opt/share/games/protovartija/fonts/tahoma.ttf" ] || fail "the game folder's font link leads nowhere"
cmp -s "$folder/user/pl.us" "$work/opt/share/games/protovartija/user/pl.us" || fail "no starting results table"
echo ok
