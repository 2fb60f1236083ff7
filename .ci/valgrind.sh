#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Every test binary of BUILD_DIR, and veldran-ls on a real directory, under
# memcheck: any error or any byte definitely or indirectly lost fails.
set -eu
build=$1
vg() {
    # fault_test brings its own malloc; nouserintercepts leaves it in place
    # and lets memcheck track the C library's allocator behind it.
    valgrind -q --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,indirect \
        --error-exitcode=1 --soname-synonyms=somalloc=nouserintercepts "$@"
}
# The soak test is left out: it measures resident memory, which memcheck's
# own allocator inflates, and a million cycles under it take minutes; the same
# code paths are checked for leaks by the other tests.
for t in dir_test fault_test cpp_test load_test disk_test; do
    echo "valgrind: $t"
    vg "$build/tests/$t" --gtest_brief=1
done
echo "valgrind: dir_fuzz_replay"
vg "$build/fuzz/dir_fuzz_replay" fuzz/corpus
for t in "$build"/tests/readme_example_*; do
    [ -x "$t" ] || continue
    echo "valgrind: ${t##*/}"
    vg "$t" /usr/include >/dev/null
done
echo "valgrind: veldran-ls"
vg "$build/tools/veldran-ls" /usr/include /usr/lib >/dev/null
echo "valgrind: clean"
