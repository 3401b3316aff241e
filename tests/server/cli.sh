#!/usr/bin/env bash
# The server program itself: its options, a clean stop on SIGTERM that loses no result that was
# answered as stored, even with requests still arriving, one owner per SQLite file, and the
# operator's removal of a result.
# Usage: cli.sh <protovartija-server>
set -euo pipefail
server=$1
work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/err" ] && cat "$work/err" >&2; exit 1; }

. "$(dirname "$0")/token.sh"

free_port() {
  local p
  for _ in $(seq 1 50); do
    p=$((20000 + RANDOM % 20000))
    (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null || { echo "$p"; return; }
  done
  return 1
}

start() {
  # An empty --trusted-proxy is what the packaged settings pass when no proxy is set.
  "$server" --listen "127.0.0.1:$port" --database "sqlite:$work/results.db" --store-limit 0 \
    --access-log "$work/access.log" --trusted-proxy "" 2>"$work/err" &
  pid=$!
  for _ in $(seq 1 100); do
    curl -fs "http://127.0.0.1:$port/health" >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  fail "the server did not start"
}

# Options.
set +e
"$server" --listen nowhere >/dev/null 2>&1; [ $? = 2 ] || fail "a bad --listen was accepted"
"$server" --database mysql://x --listen 127.0.0.1:1 >/dev/null 2>&1; [ $? = 1 ] || fail "a bad --database was accepted"
"$server" --frobnicate >/dev/null 2>&1; [ $? = 2 ] || fail "an unknown option was accepted"
"$server" --trusted-proxy 10.0.0.0/33 >/dev/null 2>&1; [ $? = 2 ] || fail "a bad --trusted-proxy was accepted"
set -e
"$server" --help | grep -q -- --listen || fail "--help does not describe --listen"

port=$(free_port)
start
curl -fs "http://127.0.0.1:$port/top.php?pl=$(token 0144Ona)&n=3" | grep -q 'Jūsų vieta' || fail "first result"

# Results arriving while the stop signal comes: each answered 200 must survive.
for i in $(seq 1 30); do
  (code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/top.php?pl=$(token "0144n$i")&n=3" || true)
   echo "$i $code" >>"$work/answers") &
  [ "$i" = 15 ] && kill -TERM "$pid"
done
wait "$pid" && rc=0 || rc=$?
pid=
[ "$rc" = 0 ] || fail "the server ended with $rc on SIGTERM"
grep -q 'stopped' "$work/err" || fail "no clean stop message"
wait
start
table=$(curl -fs "http://127.0.0.1:$port/top.php")
echo "$table" | grep -q '>Ona<' || fail "the result stored before the stop is gone"
while read -r i code; do
  if [ "$code" = 200 ]; then echo "$table" | grep -q ">n$i<" || fail "n$i was answered 200 but is not stored"; fi
done <"$work/answers"
grep -q '"event":"stored"' "$work/access.log" || fail "no access log"
! grep -q 'pl=' "$work/access.log" || fail "the access log holds a token"

# A second server on the same SQLite file cannot start, and says so.
set +e
"$server" --listen "127.0.0.1:$(free_port)" --database "sqlite:$work/results.db" 2>"$work/err3"
rc=$?
set -e
[ "$rc" = 1 ] && grep -q 'in use by another process' "$work/err3" || fail "a second owner of the file was not refused"

# A second server on the same address cannot start, and says so.
set +e
"$server" --listen "127.0.0.1:$port" --database "sqlite:$work/other.db" 2>"$work/err2"
rc=$?
set -e
[ "$rc" = 1 ] && grep -q 'cannot listen' "$work/err2" || fail "a busy port was not reported"

# The operator removes a result by its line and one by its place, with the server stopped.
curl -fs -o /dev/null "http://127.0.0.1:$port/top.php?pl=$(token 0155Rita)&n=3" || fail "storing Rita"
curl -fs -o /dev/null "http://127.0.0.1:$port/top.php?pl=$(token 0144Jonas)&n=3" || fail "storing Jonas"
kill -TERM "$pid"
wait "$pid" || true
pid=
"$server" --database "sqlite:$work/results.db" --remove-line 0144Ona | grep -q 'removed:.*Ona' || fail "--remove-line"
"$server" --database "sqlite:$work/results.db" --remove-line 0144Ona >/dev/null 2>&1 && fail "a removed line was removed twice"
"$server" --database "sqlite:$work/results.db" --remove-place 1 | grep -q 'removed:.*Rita' || fail "--remove-place"
start
table=$(curl -fs "http://127.0.0.1:$port/top.php")
echo "$table" | grep -q '>Ona<\|>Rita<' && fail "a removed result is still shown"
echo "$table" | grep -q '>Jonas<' || fail "a result that was not removed is gone"
echo ok
