#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# bench/run's edges: two smoke runs side by side, in a fixture directory
# whose path holds a space and another run's file, both pass, each removing
# its own fixtures and nothing else, and neither touches the committed
# report; then ten interrupts, at moments spread over a smoke run, each end
# it non-zero, with no report written and no fixtures left.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "bench: $*"; exit 1; }
committed=$(cat docs/performance.md docs/performance.svg | sha256sum)
base="$tmp/fixtures here"
mkdir -p "$base"
touch "$base/another-run.dat"
started=$(date +%s%N)
VELDRAN_DIR_BENCH_DIR=$base bench/run --smoke >"$tmp/1.log" 2>&1 &
a=$!
VELDRAN_DIR_BENCH_DIR=$base bench/run --smoke >"$tmp/2.log" 2>&1 &
b=$!
rc=0
wait $a || { cat "$tmp/1.log"; rc=1; }
wait $b || { cat "$tmp/2.log"; rc=1; }
took=$((($(date +%s%N) - started) / 1000000))
[ $rc = 0 ] || fail "a smoke run failed"
tail -n 1 "$tmp/1.log" "$tmp/2.log"
[ "$(ls -A "$base")" = another-run.dat ] || fail "the fixture directory holds, after both runs: $(ls -A "$base")"
[ "$(cat docs/performance.md docs/performance.svg | sha256sum)" = "$committed" ] ||
    fail "a smoke run changed the committed docs/performance.md or .svg"
echo "bench: two smoke runs side by side under a path with a space passed in $took ms, each removed its fixtures alone; the committed report is as it was"

delivered=0
for k in 1 2 3 4 5 6 7 8 9 10; do
    at=$((took * k / 22)) # within the first half of what two runs side by side took
    # A process group of its own, with SIGINT as a terminal's Ctrl-C finds it
    # (a background job of a shell without job control has it ignored).
    setsid python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
        bench/run --smoke >"$tmp/int.log" 2>&1 </dev/null &
    pid=$!
    sleep "$((at / 1000)).$(printf '%03d' $((at % 1000)))"
    if kill -INT -- -$pid 2>/dev/null; then
        delivered=$((delivered + 1))
        rc=0
        wait $pid || rc=$?
        [ $rc -ne 0 ] || { cat "$tmp/int.log"; fail "interrupted after $at ms, the run exited 0"; }
        results=$(sed -n 's/^bench\/run: results in //p' "$tmp/int.log")
        if [ -n "$results" ] && [ -e "$results/performance.md" ]; then
            fail "interrupted after $at ms, the run wrote its report"
        fi
    else
        wait $pid || true
    fi
done
[ $delivered -ge 8 ] || fail "only $delivered of ten interrupts came while a run was on"
[ -z "$(ls -d /dev/shm/veldran-dir-bench.* build/bench/veldran-dir-bench.* 2>/dev/null)" ] ||
    fail "interrupted runs left fixtures: $(ls -d /dev/shm/veldran-dir-bench.* build/bench/veldran-dir-bench.* 2>/dev/null)"
echo "bench: $delivered interrupts spread over a smoke run each ended it non-zero, with no report and no fixtures left"
