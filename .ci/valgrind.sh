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
clean() { # what ran; fails when any log holds a report
    for log in "$logs"/*.log; do
        [ -s "$log" ] || continue
        echo "valgrind: $1:"
        cat "$log"
        exit 1
    done
    rm -f "$logs"/*.log
    echo "valgrind: $1: clean"
}

# The soak test is left out: it measures resident memory, which memcheck's
# own allocator inflates, and a million cycles under it take minutes; the
# same code paths are checked for leaks by the other programs.
for t in $(find "$build/tests" -maxdepth 1 -type f -name '*_test' -perm -u+x | sort); do
    [ "${t##*/}" = soak_test ] && continue
    rc=0
    "$@" "$t" --gtest_brief=1 >"$logs/test.out" 2>&1 || rc=$?
    clean "${t##*/}"
    [ $rc -eq 0 ] || { cat "$logs/test.out"; echo "valgrind: ${t##*/} failed"; exit 1; }
done
rc=0
"$@" "$build/fuzz/dir_fuzz_replay" "$top/fuzz/corpus" >/dev/null || rc=$?
clean dir_fuzz_replay
[ $rc -eq 0 ] || { echo "valgrind: dir_fuzz_replay failed"; exit 1; }

faults=$build/tests/libtool_faults.so
rc=0
sh "$top/tests/veldran-ls.sh" "$faults" "$build/tests/pty_run" "$@" "$build/tools/veldran-ls" >"$logs/script.out" || rc=$?
clean "veldran-ls.sh"
[ $rc -eq 0 ] || { grep FAIL "$logs/script.out"; echo "valgrind: veldran-ls.sh failed"; exit 1; }
for t in "$build"/tests/readme_example_* "$build/tests/man_example"; do
    [ -x "$t" ] || continue
    long=skips
    case $(cat "$build/tests/readme/${t##*/}".* 2>/dev/null | head -c 100000) in
    *'#include <veldran/dir.hpp>'*) long=stops ;;
    esac
    rc=0
    sh "$top/tests/example.sh" "$faults" "$long" "$@" "$t" >"$logs/script.out" || rc=$?
    clean "${t##*/}"
    [ $rc -eq 0 ] || { grep FAIL "$logs/script.out"; echo "valgrind: example.sh ${t##*/} failed"; exit 1; }
done
echo "valgrind: clean"
