# Finding the windows of a program under test, shared by the end-to-end and package scripts.
# Usage: . windows.sh
waitfor() {  # waitfor <window name>: prints the window id
  for _ in $(seq 1 200); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
