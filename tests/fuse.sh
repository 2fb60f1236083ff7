#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The listing tool and the examples on a real reader, through the kernel: a
# small FUSE file system of the suite's own (fuse_fs.c), mounted in a scratch
# directory, with a directory whose every read fails with ENAMETOOLONG, names
# up to the 1,024 bytes the library takes, and hostile names.  Where FUSE
# cannot be mounted the test is skipped (status 77); VELDRAN_DIR_REQUIRE_FUSE=1,
# as CI sets it, makes that a failure.
#   fuse.sh FUSE_FS|- TOOL EXAMPLE...
[ $# -ge 2 ] || { echo "usage: fuse.sh FUSE_FS|- TOOL EXAMPLE..." >&2; exit 2; }
fs=$1 tool=$2
shift 2
skip() {
    if [ "${VELDRAN_DIR_REQUIRE_FUSE:-0}" = 1 ]; then
        echo "FAIL: $1, and VELDRAN_DIR_REQUIRE_FUSE=1"; exit 1
    fi
    echo "skipped: $1"; exit 77
}
[ "$fs" != - ] || skip "built without libfuse3"
[ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "no /dev/fuse to read and write"
. "$(dirname "$0")/lib.sh"
export LC_ALL=C
# A program that loops on bad/ is stopped by the size of what it writes, or
# at the latest after some seconds, well before the test's timeout; in a
# subshell, so that the signal that stops it cannot reach this script.
run() { (ulimit -f 512 && exec timeout 10 "$@"); }
eio='\(Input/output error\|I/O error\)'

mnt=$tmp/mnt
mkdir "$mnt"
"$fs" "$mnt" -f -s >/dev/null 2>"$tmp/fs.err" &
pid=$!
unmount() {
    fusermount3 -u "$mnt" 2>/dev/null || umount "$mnt" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap 'unmount; rm -rf "$tmp"' EXIT INT TERM
tries=0
until [ -d "$mnt/bad" ]; do
    kill -0 "$pid" 2>/dev/null || skip "the file system could not be mounted: $(cat "$tmp/fs.err")"
    tries=$((tries + 1))
    [ $tries -lt 100 ] || skip "the file system did not come up"
    sleep 0.1
done

"$fs" --names long | tr '\000' '\n' >"$tmp/long"
check "the file system's names run up to 1,024 bytes" test "$(awk '{ print length }' "$tmp/long" | sort -n | tail -n 1)" -eq 1024

run "$tool" "$mnt/bad" >"$tmp/out" 2>"$tmp/err"
check "tool, a reader failing with ENAMETOOLONG: exit 1" test $? -eq 1
check "tool, a reader failing with ENAMETOOLONG: nothing listed" test ! -s "$tmp/out"
check "tool, a reader failing with ENAMETOOLONG: one message, an I/O error" \
    test "$(wc -l <"$tmp/err")" -eq 1 -a "$(grep -cx "veldran-ls: $mnt/bad: $eio" "$tmp/err")" -eq 1

for dir in long hostile; do
    "$fs" --names $dir >"$tmp/want"
    run "$tool" -0 "$mnt/$dir" >"$tmp/got" 2>"$tmp/err"
    check "tool, $dir names: exit 0, nothing on stderr" test $? -eq 0 -a ! -s "$tmp/err"
    check "tool, $dir names: byte for byte, in the reader's order" cmp -s "$tmp/got" "$tmp/want"
done

for example in "$@"; do
    prog=${example##*/}
    run "$example" "$mnt/bad" >"$tmp/out" 2>"$tmp/err"
    failed_once "$prog, a reader failing with ENAMETOOLONG"
    run "$example" "$mnt/long" >"$tmp/got" 2>"$tmp/err"
    check "$prog, names up to 1,024 bytes: exit 0" test $? -eq 0 -a ! -s "$tmp/err"
    check "$prog, names up to 1,024 bytes: each whole" cmp -s "$tmp/got" "$tmp/long"
done

[ "$fails" -eq 0 ]
