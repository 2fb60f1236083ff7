#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Under memcheck: every GoogleTest program of BUILD_DIR, the fuzz corpus
# replay, and the tool's and the examples' own test scripts, injected faults
# included.  Any error, or any byte definitely or indirectly lost, fails.
#   valgrind.sh BUILD_DIR
set -eu
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# fault_test brings its own malloc; nouserintercepts leaves it in place and
# lets memcheck track the C library's allocator behind it.  The reports'
# stacks name no inlined frames: reading them is a sixth of each of the
# hundred and more starts, and finds nothing more.
vg="valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect
    --error-exitcode=99 --soname-synonyms=somalloc=nouserintercepts --read-inline-info=no"
# launch NAME COMMAND...: runs COMMAND in the background, "$vg" in it standing
# for memcheck with a log directory of the job's own.
count=0
launch() {
    count=$((count + 1))
    d=$logs/$count
    mkdir "$d"
    printf '%s\n' "$1" >"$d/name"
    shift
    for a in "$@"; do
        if [ "$a" = '$vg' ]; then
            # shellcheck disable=SC2086 # one word per option
            set -- "$@" $vg --log-file="$d/%p.log"
        else
            set -- "$@" "$a"
        fi
        shift
    done
    ("$@" >"$d/out" 2>&1; echo $? >"$d/rc") &
}

# The soak test is left out: it measures resident memory, which memcheck's
# own allocator inflates, and a million cycles under it take minutes; the
# same code paths are checked for leaks by the other programs.
for t in $(find "$build/tests" -maxdepth 1 -type f -name '*_test' -perm -u+x | sort); do
    [ "${t##*/}" = soak_test ] && continue
    launch "${t##*/}" '$vg' "$t" --gtest_brief=1
done
launch dir_fuzz_replay '$vg' "$build/fuzz/dir_fuzz_replay" "$top/fuzz/corpus"
faults=$build/tests/libfaults_preloaded.so
launch veldran-ls.sh sh "$top/tests/veldran-ls.sh" "$faults" "$build/tests/pty_run" "$build/tests/printable" \
    '$vg' "$build/tools/veldran-ls"
# Each example with what it does at an over-long entry, as the build lists them.
while read -r long t; do
    launch "${t##*/}" sh "$top/tests/example.sh" "$faults" "$long" '$vg' "$t"
done <"$build/tests/examples.txt"
wait

# Any report, or a program that failed, fails the step.
failed=0
for d in "$logs"/*/; do
    name=$(cat "$d/name")
    reports=$(find "$d" -name '*.log' -size +0)
    if [ -n "$reports" ]; then
        echo "valgrind: $name:"
        cat $reports
        failed=1
    elif [ "$(cat "$d/rc")" != 0 ]; then
        grep -v '^ok: ' "$d/out"
        echo "valgrind: $name failed"
        failed=1
    else
        echo "valgrind: $name: clean"
    fi
done
[ $failed -eq 0 ]
echo "valgrind: clean"
