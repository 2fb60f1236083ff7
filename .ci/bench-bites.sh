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
VELDRAN_DIR_BENCH_DIR=$base bench/run --smoke >"$tmp/1.log" 2>&1 &
a=$!
VELDRAN_DIR_BENCH_DIR=$base bench/run --smoke >"$tmp/2.log" 2>&1 &
b=$!
rc=0
wait $a || { cat "$tmp/1.log"; rc=1; }
wait $b || { cat "$tmp/2.log"; rc=1; }
[ $rc = 0 ] || fail "a smoke run failed"
tail -n 1 "$tmp/1.log" "$tmp/2.log"
[ "$(ls -A "$base")" = another-run.dat ] || fail "the fixture directory holds, after both runs: $(ls -A "$base")"
[ "$(cat docs/performance.md docs/performance.svg | sha256sum)" = "$committed" ] ||
    fail "a smoke run changed the committed docs/performance.md or .svg"
echo "bench: two smoke runs side by side under a path with a space passed, each removed its fixtures alone; the committed report is as it was"

# How long one run takes, now that the build is made: the moments of the
# interrupts are spread over it.
started=$(date +%s%N)
bench/run --smoke >"$tmp/timed.log" 2>&1 || { cat "$tmp/timed.log"; fail "a smoke run failed"; }
took=$((($(date +%s%N) - started) / 1000000))
# interrupt_at MS: a smoke run interrupted MS after it starts; fails unless
# that ended it non-zero with no report; returns 1 if the run had ended first.
interrupt_at() {
    # A process group of its own, with SIGINT as a terminal's Ctrl-C finds it
    # (a background job of a shell without job control has it ignored).
    setsid python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
        bench/run --smoke >"$tmp/int.log" 2>&1 </dev/null &
    local pid=$! rc=0 results
    sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"
    kill -INT -- -$pid 2>/dev/null || { wait $pid || true; return 1; }
    wait $pid || rc=$?
    [ $rc -ne 0 ] || { cat "$tmp/int.log"; fail "interrupted after $1 ms, the run exited 0"; }
    results=$(sed -n 's/^bench\/run: results in //p' "$tmp/int.log")
    if [ -n "$results" ] && [ -e "$results/performance.md" ]; then
        fail "interrupted after $1 ms, the run wrote its report"
    fi
}
for k in 1 2 3 4 5 6 7 8 9 10; do
    at=$((took * k / 11))
    # A run quicker than the timed one may end first: then earlier.
    until interrupt_at $at; do
        [ $at -gt 50 ] || fail "a run ended within 50 ms"
        at=$((at / 2))
    done
done
[ -z "$(ls -d /dev/shm/veldran-dir-bench.* build/bench/veldran-dir-bench.* 2>/dev/null)" ] ||
    fail "interrupted runs left fixtures: $(ls -d /dev/shm/veldran-dir-bench.* build/bench/veldran-dir-bench.* 2>/dev/null)"
echo "bench: ten interrupts spread over a smoke run of $took ms each ended it non-zero, with no report and no fixtures left"
