# Shared by the end-to-end scripts: start the real program from a scratch copy of the assembled
# game folder (not a first start) and find its windows.
# Usage: . lib.sh <game folder> <screenshot folder>; then e2e_start [prepare-command]
game=$(cd "$1" && pwd)
mkdir -p "$2"
shots=$(cd "$2" && pwd)
work=$(mktemp -d)
cleanup() { [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

# e2e_start [command]: copies the game folder, runs the command there (to change a setting),
# and starts the game in the background ($pid).
e2e_start() {
  cp -r "$game/." "$work/"
  : > "$work/skaityk.txt"
  cd "$work"
  if [ $# -gt 0 ]; then "$@"; fi
  ./ProtoVartija &
  pid=$!
}

fail() { echo "FAIL: $*" >&2; exit 1; }
. "$(dirname "${BASH_SOURCE[0]}")/windows.sh"
