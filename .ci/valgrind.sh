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
# lets memcheck track the C library's allocator behind it.
set -- valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect \
    --error-exitcode=99 --soname-synonyms=somalloc=nouserintercepts --log-file="$logs/%p.log"
# run NAME COMMAND...: fails when COMMAND fails or any log holds a report.
run() {
    name=$1; shift
    rc=0
    "$@" >"$logs/out" 2>&1 || rc=$?
    for log in "$logs"/*.log; do
        [ -s "$log" ] || continue
        echo "valgrind: $name:"
        cat "$log"
        exit 1
    done
    rm -f "$logs"/*.log
    [ $rc -eq 0 ] || { grep -v '^ok: ' "$logs/out"; echo "valgrind: $name failed"; exit 1; }
    echo "valgrind: $name: clean"
}

# The soak test is left out: it measures resident memory, which memcheck's
# own allocator inflates, and a million cycles under it take minutes; the
# same code paths are checked for leaks by the other programs.
for t in $(find "$build/tests" -maxdepth 1 -type f -name '*_test' -perm -u+x | sort); do
    [ "${t##*/}" = soak_test ] && continue
    run "${t##*/}" "$@" "$t" --gtest_brief=1
done
run dir_fuzz_replay "$@" "$build/fuzz/dir_fuzz_replay" "$top/fuzz/corpus"

faults=$build/tests/libfaults_preloaded.so
run veldran-ls.sh sh "$top/tests/veldran-ls.sh" "$faults" "$build/tests/pty_run" "$build/tests/printable" "$@" \
    "$build/tools/veldran-ls"
# Each example with what it does at an over-long entry, as the build lists them.
while read -r long t; do
    run "${t##*/}" sh "$top/tests/example.sh" "$faults" "$long" "$@" "$t"
done <"$build/tests/examples.txt"
echo "valgrind: clean"
