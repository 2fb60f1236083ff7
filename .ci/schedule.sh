# SPDX-License-Identifier: BSD-2-Clause
# Sourced by .ci/run (and by .ci/schedule-bites.sh, which shows that it
# bites): runs the steps in `chosen`, each as the function run_STEP, side by
# side as far as the cores allow, a step named in `after` only once that one
# has ended, and not at all when it failed; each into $logs/STEP.log, shown
# whole when the step fails.  Ends with a line per step, its result and its
# seconds, and a status that is 0 only when every step passed.
mkdir -p "$logs"
# As many steps at once as there are cores, and at most six, since each
# builds with every core.  The steps compute far more than they wait: pinned
# to 2 cores, a third step beside them cost more CPU time in contention than
# its waits gave back (375-389 CPU seconds a run, against 368-370).
slots=$(nproc)
[ "$slots" -le 6 ] || slots=6
declare -A step_of result seconds began
pending=("${chosen[@]}")
running=0
start_ready() {
    local s dep left=()
    for s in "${pending[@]}"; do
        dep=${after[$s]}
        if [ -n "$dep" ] && [ -n "${result[$dep]+set}" ] && [ "${result[$dep]}" != pass ]; then
            result[$s]="fail (after $dep)"; seconds[$s]=0
            echo "==> $s: not run, $dep failed"
        elif [ "$running" -lt "$slots" ] && { [ -z "$dep" ] || [ -n "${result[$dep]+set}" ] ||
            [[ " ${chosen[*]} " != *" $dep "* ]]; }; then
            began[$s]=$(date +%s)
            echo "==> $s: started"
            ("run_$s") >"$logs/$s.log" 2>&1 </dev/null &
            step_of[$!]=$s
            running=$((running + 1))
        else
            left+=("$s")
        fi
    done
    pending=("${left[@]}")
}
start_ready
while [ "$running" -gt 0 ]; do
    rc=0
    wait -n -p done_pid || rc=$?
    s=${step_of[$done_pid]}
    running=$((running - 1))
    seconds[$s]=$(($(date +%s) - began[$s]))
    if [ "$rc" -eq 0 ]; then
        result[$s]=pass
        echo "==> $s: passed in ${seconds[$s]} s"
    else
        result[$s]=fail
        echo "==> $s: FAILED in ${seconds[$s]} s (exit $rc); its log, $logs/$s.log:"
        cat "$logs/$s.log"
        echo "==> end of $s's log"
    fi
    start_ready
done

echo
printf '%-10s %-22s %8s\n' step result seconds
passed=0 failed=0
for s in "${chosen[@]}"; do
    printf '%-10s %-22s %8s\n' "$s" "${result[$s]}" "${seconds[$s]}"
    if [ "${result[$s]}" = pass ]; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "steps: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
