#!/bin/sh
# Runs one libFuzzer target for a while on its corpus and appends a line to the run log:
#   fuzz/run.sh <build folder> <target> [seconds]
# New inputs go to <build>/fuzz/work/<target>; a crash leaves <build>/fuzz/work/<target>-crash-*
# (copy it to fuzz/regressions/<target>/ once fixed). The log is <build>/fuzz/runs.log.
set -eu
build=$1
target=$2
seconds=${3:-600}
here=$(cd "$(dirname "$0")" && pwd)
work=$build/fuzz/work/$target
mkdir -p "$work"
log=$build/fuzz/logs/$target-$(date +%Y%m%d-%H%M%S).log
mkdir -p "$build/fuzz/logs"
export SDL_VIDEODRIVER=offscreen
regressions=
[ -d "$here/regressions/$target" ] && regressions=$here/regressions/$target
set +e
# shellcheck disable=SC2086
nice "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work-" \
  "$work" "$here/corpus/$target" $regressions >"$log" 2>&1
rc=$?
set -e
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log")
cov=$(grep -E '^#[0-9]+.*(DONE|cov:)' "$log" | tail -1 | sed -n 's/.*cov: \([0-9]*\).*/\1/p')
echo "$(date -u +%FT%TZ) $target exit=$rc seconds=${time:-?} executions=${runs:-?} cov=${cov:-?} log=$log" | tee -a "$build/fuzz/runs.log"
exit $rc
