#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# bench/run's edges: two smoke runs side by side, in a fixture directory
# whose path holds a space and another run's file, both pass, each removing
# its own fixtures and nothing else, and neither touches the committed
# report; then an interrupt, a hang-up and a termination at moments spread
# over a smoke run each end it non-zero, with no report written or one
# written whole, and say which; and one while the fixtures are removed, and
# one as the report is moved into place, leave none and the report whole.
set -euo pipefail
cd "$(dirname "$0")/.."
. .ci/lib.sh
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

# The interrupted runs keep their fixtures in a directory of this script's
# own, so that only theirs are counted, with a quote in its path.
own="$tmp/it's fixtures"
mkdir -p "$own"
export VELDRAN_DIR_BENCH_DIR=$own
fixtures() { ls -A "$own" || echo "(the directory could not be listed)"; }
# run_in_own_group LOG: a smoke run into LOG, in a process group of its own,
# with SIGINT as a terminal's Ctrl-C finds it (a background job of a shell
# without job control has it ignored); its pid is the group's.
run_in_own_group() {
    setsid python3 -c 'import os, signal, sys; signal.signal(signal.SIGINT, signal.SIG_DFL); os.execvp(sys.argv[1], sys.argv[1:])' \
        bench/run --smoke >"$1" 2>&1 </dev/null &
}
# interrupted_run LOG RC: fails unless an interrupted run ended non-zero and
# said how: before its report, with none written, or once it was being moved
# into place, with both files there.
interrupted_run() {
    local results
    [ "$2" -ne 0 ] || { cat "$1"; fail "$what: the run exited 0"; }
    results=$(sed -n 's/^bench\/run: results in //p' "$1")
    if grep -q '^bench/run: interrupted once the report was written$' "$1"; then
        [ -e "$results/performance.md" ] && [ -e "$results/performance.svg" ] ||
            fail "$what: the run says its report was written, but it is not whole"
    else
        grep -q '^bench/run: interrupted; no report written$' "$1" || { cat "$1"; fail "$what: the run did not say it was interrupted"; }
        [ ! -e "$results/performance.md" ] && [ ! -e "$results/performance.svg" ] ||
            fail "$what: the run wrote (some of) its report"
    fi
}
# interrupt_at MS SIGNAL: a smoke run sent SIGNAL (INT, or HUP as a closed
# terminal sends it) MS after it starts, checked as above; returns 1 if the
# run had ended, or written its report, first.
interrupt_at() {
    run_in_own_group "$tmp/int.log"
    local pid=$! rc=0 what="sent SIG$2 after $1 ms"
    sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"
    # A run that ended first must have ended well.
    if grep -q '^bench/run: wrote ' "$tmp/int.log" || ! kill -"$2" -- -$pid 2>/dev/null; then
        wait $pid || { cat "$tmp/int.log"; fail "$what: the run ended first, and failed"; }
        return 1
    fi
    wait $pid || rc=$?
    interrupted_run "$tmp/int.log" $rc
}
# An interrupt while the fixtures are removed, sent to the run's group by an
# rm that stands in for the real one: they go all the same, and the run ends
# as one interrupted once its report was written.  It is the run's last step,
# so this run, now that the build is made, is also how long one run takes:
# the moments of the other interrupts are spread over it.
mkdir "$tmp/bin"
cat >"$tmp/bin/rm" <<'EOF'
#!/bin/sh
case "$*" in
*veldran-dir-bench.*) kill -INT -"$(cut -d ' ' -f 5 /proc/$PPID/stat)" ;;
esac
exec /bin/rm "$@"
EOF
chmod +x "$tmp/bin/rm"
started=$(date +%s%N)
PATH=$tmp/bin:$PATH run_in_own_group "$tmp/cleanup.log"
rc=0
wait $! || rc=$?
took=$((($(date +%s%N) - started) / 1000000))
what="interrupted while the fixtures were removed"
grep -q '^bench/run: interrupted once the report was written$' "$tmp/cleanup.log" || { cat "$tmp/cleanup.log"; fail "$what: the run did not say so"; }
interrupted_run "$tmp/cleanup.log" $rc
k=0
for signal in INT HUP TERM; do
    k=$((k + 1))
    at=$((took * k / 4))
    # A run quicker than the timed one may end first: then earlier.
    until interrupt_at $at $signal; do
        [ $at -gt 50 ] || fail "a run ended within 50 ms"
        at=$((at / 2))
    done
done
# An interrupt as the report is moved into place, sent by an mv that stands
# in for the real one as it moves the first file: both files are put in
# place all the same, and the run says so.
rm "$tmp/bin/rm"
cat >"$tmp/bin/mv" <<'EOF'
#!/bin/sh
case "$*" in
*report.svg*) kill -INT -"$(cat "$BITES_GROUP")" ;;
esac
exec /bin/mv "$@"
EOF
chmod +x "$tmp/bin/mv"
BITES_GROUP=$tmp/group PATH=$tmp/bin:$PATH run_in_own_group "$tmp/moving.log"
echo $! >"$tmp/group"
rc=0
wait "$(cat "$tmp/group")" || rc=$?
what="interrupted as the report was moved into place"
grep -q '^bench/run: interrupted once the report was written$' "$tmp/moving.log" || { cat "$tmp/moving.log"; fail "$what: the run did not say so"; }
interrupted_run "$tmp/moving.log" $rc
[ -z "$(fixtures)" ] || fail "interrupted runs left fixtures: $(fixtures)"
echo "bench: an interrupt, a hang-up and a termination spread over a smoke run of $took ms, one while its fixtures were removed and one as its report was moved into place, each ended it non-zero, saying whether its report was written, whole, and left no fixtures, under a path with a quote"
