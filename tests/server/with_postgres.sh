#!/usr/bin/env bash
# Runs a command against a throw-away PostgreSQL cluster of its own, on a temporary folder and a
# free local port, with PV_TEST_DATABASE naming its database; the cluster is stopped and removed
# afterwards. PostgreSQL refuses to run as root, so under root (as in CI) the cluster runs as
# the unprivileged user nobody.
# Usage: with_postgres.sh <command> [args...]   (PV_PG_OPTIONS: more server settings, as -c k=v)
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)
work=$(mktemp -d)
as_pg=()
if [ "$(id -u)" = 0 ]; then
  chown nobody "$work"
  as_pg=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi
cleanup() {
  (cd "$work" && "${as_pg[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1) || true
  rm -rf "$work"
}
trap cleanup EXIT

cd "$work"
"${as_pg[@]}" "$bin/initdb" -D "$work/data" -A trust -U pv -E UTF8 --locale=C.UTF-8 --no-sync >"$work/initdb.log" 2>&1 ||
  { cat "$work/initdb.log" >&2; exit 1; }
# A port below the kernel's ephemeral range (32768 and up), so no outgoing connection holds it;
# another program may still take it between the check and the bind, so a failed start tries
# another port.
port=
for _ in $(seq 1 10); do
  p=$((10000 + RANDOM % 22000))
  (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null && continue
  if "${as_pg[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -t 30 \
    -o "-p $p -k $work -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300 ${PV_PG_OPTIONS:-}" start >/dev/null; then
    port=$p
    break
  fi
  grep -q 'Address already in use' "$work/server.log" || { cat "$work/server.log" >&2; exit 1; }
done
[ -n "$port" ] || { echo "PostgreSQL found no free port" >&2; cat "$work/server.log" >&2; exit 1; }
cd - >/dev/null
export PV_TEST_DATABASE="postgresql://pv@127.0.0.1:$port/postgres"
# The postmaster, for tests that stop this cluster (and only this one) by its id.
PV_TEST_PG_PID=$(head -1 "$work/data/postmaster.pid")
export PV_TEST_PG_PID
"$@"
