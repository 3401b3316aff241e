#!/usr/bin/env bash
# The results server with a million stored results: requests per second and p50/p99 latency of
# the table page (the first and page 10000) and of storing new results, at 50 and 200
# connections, for SQLite and PostgreSQL, beside the same server's constant page (the ceiling of
# this front) and nginx serving the same bytes; then /health while 10,000 idle and 1,000 slow
# connections are held open; and the server's peak memory through all of it.
# Usage: bench/results_server.sh [build folder] [seconds per run]
#   PV_BENCH_ROWS (1000000), PV_BENCH_ONLY=sqlite|postgresql, PV_BENCH_SERVER_CPUS (0-3) and
#   PV_BENCH_WRK_CPUS (4-7): the cores for the server and for wrk. Needs wrk and nginx; the
#   PostgreSQL half starts a throw-away cluster like the tests do, with fsync on.
# Figures only: nothing here passes or fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
secs=${2:-10}
rows=${PV_BENCH_ROWS:-1000000}
server_cpus=${PV_BENCH_SERVER_CPUS:-0-3}
wrk_cpus=${PV_BENCH_WRK_CPUS:-4-7}
server=$build/protovartija-server
loader=$build/bench/load_results
[ -x "$server" ] && [ -x "$loader" ] || { echo "build protovartija-server and load_results first" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }
ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
work=$(mktemp -d)
spid= npid=
cleanup() {
  [ -n "$spid" ] && kill "$spid" 2>/dev/null
  [ -n "$npid" ] && kill "$npid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

srv_port=$((20000 + RANDOM % 10000))
nginx_port=$((srv_port + 10000))
base="http://127.0.0.1:$srv_port"

measure() {  # measure <label> <connections> <url> [lua script]
  local out
  out=$(taskset -c "$wrk_cpus" wrk -t2 -c"$2" -d"${secs}s" --timeout 10s --latency ${4:+-s "$4"} "$3")
  local rps p50 p99 errors
  rps=$(awk '/^Requests\/sec/ {printf "%.0f", $2}' <<<"$out")
  p50=$(awk '$1 == "50%" {print $2}' <<<"$out")
  p99=$(awk '$1 == "99%" {print $2}' <<<"$out")
  errors=$(awk '/Non-2xx|Socket errors/ {sub(/^ +/, ""); printf "%s; ", $0}' <<<"$out")
  printf '| %-36s | %4s | %8s | %9s | %9s | %s\n' "$1" "$2" "$rps" "$p50" "$p99" "${errors:-}|"
}

peak_memory() { awk '/VmHWM/ {printf "%.0f MB", $2 / 1024}' "/proc/$spid/status"; }

# nginx serving the constant page's bytes from a file, as the machine's other ceiling.
start_nginx() {
  command -v nginx >/dev/null || return 0
  mkdir -p "$work/nginx/html"
  curl -fs "$base/fixed" >"$work/nginx/html/fixed"
  chmod 755 "$work" && chmod -R a+rX "$work/nginx"  # nginx's workers run as an unprivileged user
  cat >"$work/nginx/nginx.conf" <<EOF
worker_processes 4;
pid $work/nginx/nginx.pid;
error_log $work/nginx/error.log;
events { worker_connections 4096; }
http {
  access_log off;
  client_body_temp_path $work/nginx; proxy_temp_path $work/nginx; fastcgi_temp_path $work/nginx;
  uwsgi_temp_path $work/nginx; scgi_temp_path $work/nginx;
  server { listen 127.0.0.1:$nginx_port; root $work/nginx/html; default_type "text/html; charset=utf-8"; }
}
EOF
  taskset -c "$server_cpus" nginx -c "$work/nginx/nginx.conf" -g 'daemon off;' &
  npid=$!
  for _ in $(seq 1 100); do curl -fs "http://127.0.0.1:$nginx_port/fixed" >/dev/null 2>&1 && return 0; sleep 0.05; done
}

stop_nginx() {
  [ -n "$npid" ] || return 0
  kill "$npid"
  wait "$npid" 2>/dev/null || true
  npid=
}

run() {  # run <name> <database>
  "$loader" "$2" "$rows" >/dev/null
  taskset -c "$server_cpus" "$server" --listen "127.0.0.1:$srv_port" --database "$2" --threads 4 --store-limit 0 \
    --max-per-address 100000 --max-connections 12000 --access-log off --fixed-page 2>>"$work/server.err" &
  spid=$!
  local up=
  for _ in $(seq 1 200); do curl -fs "$base/health" >/dev/null 2>&1 && { up=1; break; }; sleep 0.05; done
  [ -n "$up" ] || { cat "$work/server.err" >&2; exit 1; }
  [ "$1" = SQLite ] && start_nginx
  local deep=$((rows / 50 / 2))
  for c in 50 200; do
    if [ "$1" = SQLite ]; then
      measure "constant page (ceiling)" "$c" "$base/fixed"
      [ -n "$npid" ] && measure "nginx, the same bytes" "$c" "http://127.0.0.1:$nginx_port/fixed"
    fi
    measure "$1: table, page 1" "$c" "$base/top.php"
    measure "$1: table, page $deep" "$c" "$base/top.php?p=$deep"
    measure "$1: storing a new result" "$c" "$base/" "$root/bench/store_results.lua"
  done
  stop_nginx
  if [ "$1" = SQLite ]; then
    local hold_out="$work/hold.out"
    taskset -c "$wrk_cpus" python3 "$root/bench/hold_connections.py" "$srv_port" 10000 1000 $((secs + 25)) >"$hold_out" &
    local hpid=$!
    sleep 15  # until they are all open
    measure "/health, 10000 idle + 1000 slow open" 50 "$base/health"
    wait "$hpid" || true
    echo "  ($(cat "$hold_out"))"
  fi
  echo "  $1: the server's peak memory $(peak_memory)"
  kill "$spid"
  wait "$spid" || true
  spid=
}

echo "$rows results; wrk -t2 on cores $wrk_cpus, ${secs}s per run; the server on cores $server_cpus of $(nproc)"
echo "| what | conns | req/s | p50 | p99 | errors |"
echo "|---|---|---|---|---|---|"
[ "${PV_BENCH_ONLY:-sqlite}" = sqlite ] && run SQLite "sqlite:$work/results.db"
[ "${PV_BENCH_ONLY:-postgresql}" = postgresql ] || exit 0
export -f run measure peak_memory start_nginx stop_nginx
export rows secs work base srv_port nginx_port server loader root server_cpus wrk_cpus spid npid
PV_PG_OPTIONS="-c fsync=on -c synchronous_commit=on" \
  "$root/tests/server/with_postgres.sh" bash -c 'run PostgreSQL "$PV_TEST_DATABASE"'
