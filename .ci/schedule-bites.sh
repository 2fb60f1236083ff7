#!/usr/bin/env bash
# SPDX-License-Identifier: BSD-2-Clause
# The scheduler bites: among steps side by side, one that fails makes the run
# fail though the others pass, and its log is shown (a passing one's is not);
# a step that needs another's build starts only once that one has ended, and
# not at all when it failed.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "schedule: $*"; cat "$tmp/out"; exit 1; }

run_build() { sleep 1; [ "$build_fails" = 0 ] && touch "$tmp/built"; }
run_uses() { [ -f "$tmp/built" ]; }
run_fails() { echo "the failing step's own words"; return 3; }
run_passes() { echo "the passing step's own words"; }
declare -A after=([build]='' [uses]=build [fails]='' [passes]='')
# The step that needs a build comes first, so that only the rule holds it back.
chosen=(uses fails passes build)

build_fails=0 logs=$tmp/logs1
if (. .ci/schedule.sh) >"$tmp/out" 2>&1; then fail "one step failed, and the run exited 0"; fi
grep -q '^steps: 3 passed, 1 failed$' "$tmp/out" || fail "not 3 steps passed and 1 failed"
grep -q '^fails  *fail ' "$tmp/out" || fail "the failed step is not shown failed"
grep -q '^uses  *pass ' "$tmp/out" || fail "the step that needs the build did not pass: it started before it"
grep -qx "the failing step's own words" "$tmp/out" || fail "the failed step's log is not shown"
! grep -q "the passing step's own words" "$tmp/out" || fail "a passing step's log is shown"

build_fails=1 logs=$tmp/logs2
rm -f "$tmp/built"
if (. .ci/schedule.sh) >"$tmp/out" 2>&1; then fail "the build failed, and the run exited 0"; fi
grep -q '^==> uses: not run, build failed$' "$tmp/out" || fail "the step after a failed build was run"
echo "schedule: a failed step fails the run beside passing ones, its log shown; a step waits for the build it needs, and is not run after a failed one"
