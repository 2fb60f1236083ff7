#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The listing tool and the examples on a real reader, through the kernel: a
# small FUSE file system of the suite's own (fuse_fs.c), mounted in a scratch
# directory, with a directory whose every read fails with ENAMETOOLONG, names
# up to the 1,024 bytes the library takes, hostile names, a name that starts
# with a NUL byte, a directory without end and a slow one.  Where FUSE
# cannot be mounted the test is skipped (status 77); VELDRAN_DIR_REQUIRE_FUSE=1,
# as CI sets it, makes that a failure.
#   fuse.sh FUSE_FS|- PTY_RUN TOOL EXAMPLE...
[ $# -ge 3 ] || { echo "usage: fuse.sh FUSE_FS|- PTY_RUN TOOL EXAMPLE..." >&2; exit 2; }
fs=$1 pty_run=$2 tool=$3
shift 3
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
FUSE_FS_RELEASE=$tmp/release "$fs" "$mnt" -f -s >/dev/null 2>"$tmp/fs.err" &
pid=$!
unmount() {
    fusermount3 -u "$mnt" 2>/dev/null || umount "$mnt" 2>/dev/null
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
trap 'unmount; rm -rf "$tmp"' EXIT INT TERM
# However long a loaded machine takes to mount it, while its process runs.
until [ -d "$mnt/bad" ]; do
    kill -0 "$pid" 2>/dev/null || skip "the file system could not be mounted: $(cat "$tmp/fs.err")"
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

# A name that starts with a NUL byte is no name: the listing stops there with
# one report, and no empty record stands inside a block for a parser of -0 to
# take for the end of it.
run "$tool" -0 "$mnt/nul" "$mnt/long" >"$tmp/got" 2>"$tmp/err"
failed_once "tool, a name that starts with NUL"
{ printf '%s:\000.\000..\000a\000\000%s:\000' "$mnt/nul" "$mnt/long"; tr '\n' '\000' <"$tmp/long"; } >"$tmp/want"
check "tool, a name that starts with NUL: the names before it, then the next block, byte for byte" \
    cmp -s "$tmp/got" "$tmp/want"
check "tool, a name that starts with NUL: an I/O error" grep -qx "veldran-ls: $mnt/nul: $eio" "$tmp/err"

# Once its output is gone the tool stops reading, even a directory without
# end: one message with the write's own error, exit 1.
lost() { # WHAT, after a run with its status in $tmp/rc and its messages in $tmp/err
    check "tool, endless directory $1: exit 1" test "$(cat "$tmp/rc")" -eq 1
    check "tool, endless directory $1: one message, $2" \
        test "$(cat "$tmp/err")" = "veldran-ls: write error: $2"
}
{ into_full timeout 10 "$tool" "$mnt/endless" 2>"$tmp/err"; echo $? >"$tmp/rc"; }
lost "into a full device" "$nospace"
{ run "$tool" "$mnt/endless" >&- 2>"$tmp/err"; echo $? >"$tmp/rc"; }
lost "with standard output closed" "Bad file descriptor"
{ (trap '' PIPE && run "$tool" "$mnt/endless" 2>"$tmp/err"); echo $? >"$tmp/rc"; } | head -c 100 >/dev/null
lost "into a pipe closed early, SIGPIPE ignored" "Broken pipe"

# A write that fails once and would then succeed (once, a file of the file
# system's own): after it nothing more is written, also when the byte that
# failed is the '?' of an invalid byte.
past_buffer "$tmp/invalid" "$(printf '\377')"
run "$tool" -q "$tmp/invalid" >"$mnt/once" 2>"$tmp/err"
check "tool, a write that fails once: exit 1, the write's own error" \
    test $? -eq 1 -a "$(cat "$tmp/err")" = "veldran-ls: write error: Input/output error"
check "tool, a write that fails once: nothing written after it" test ! -s "$mnt/once"

# On a terminal each name and each heading shows as it is read, whatever
# ends it, and whether or not standard error is a terminal too: slow/ waits
# after its first name until what the tool wrote so far has been seen, and
# fails the listing (after fifty seconds) if it never is.  No check here
# counts time, so that a loaded machine decides as a quiet one does.
if [ "$pty_run" = - ]; then
    echo "skipped: the terminal checks (no pseudo-terminal helper)"
else
    # shows GOT WANT JOB: GOT comes to hold what WANT holds while JOB, the
    # tool waiting for its release, still runs; what GOT holds meanwhile is
    # the start of WANT, or it never will be (cmp says EOF on GOT alone).
    shows() {
        while :; do
            rc=0
            cmp "$1" "$2" >/dev/null 2>"$tmp/cmp.err" || rc=$?
            [ $rc = 0 ] && return 0
            [ $rc = 1 ] && grep -q "EOF on $1" "$tmp/cmp.err" || return 1
            kill -0 "$3" 2>/dev/null || return 1
            sleep 0.1
        done
    }
    # The waits end with the release; the timeout only stops a tool that
    # never shows what it read, once the file system has failed its read.
    slow_run() { (ulimit -f 512 && exec timeout 120 "$@"); }
    mkdir "$tmp/empty"
    while IFS='|' read -r about pty opt second; do
        rm -f "$tmp/release"
        [ "$opt" = - ] && opt=
        end='\n'; [ "$opt" = -0 ] && end='\000'
        shown=".$end..${end}first$end"
        [ -n "$second" ] && shown="$mnt/slow:$end$shown"
        printf "$shown" >"$tmp/want-shown"
        # shellcheck disable=SC2086 # one word per option
        # Emptied before the job starts, so that what the last row left is not
        # taken for what this one shows.
        : >"$tmp/got"
        slow_run "$pty_run" $pty "$tool" $opt "$mnt/slow" ${second:+"$tmp/empty"} >"$tmp/got" 2>"$tmp/err" &
        job=$!
        seen=no
        shows "$tmp/got" "$tmp/want-shown" $job && seen=yes
        touch "$tmp/release"
        wait $job
        rc=$?
        want=$shown
        [ -n "$second" ] && want="$shown$end$tmp/empty:$end.$end..$end"
        printf "$want" >"$tmp/want"
        check "tool on a terminal, $about: what was read shows while the directory waits" test $seen = yes
        check "tool on a terminal, $about: the listing then succeeds" test $rc -eq 0
        check "tool on a terminal, $about: byte for byte" cmp -s "$tmp/got" "$tmp/want"
    done <<EOF
names||-|
names ended by NUL||-0|
standard error into a file|-o|-|
a heading first||-|two
EOF
    # The heading of a listing without a single entry shows before the next
    # directory's first read returns.
    rm -f "$tmp/release"
    : >"$tmp/got"
    slow_run "$pty_run" "$tool" "$mnt/none" "$mnt/stalled" >"$tmp/got" 2>"$tmp/err" &
    job=$!
    printf '%s:\n' "$mnt/none" >"$tmp/want-shown"
    seen=no
    shows "$tmp/got" "$tmp/want-shown" $job && seen=yes
    touch "$tmp/release"
    wait $job
    rc=$?
    check "tool on a terminal, an empty listing's heading: shown while the next directory's first read waits" \
        test $seen = yes
    printf '%s:\n\n%s:\n' "$mnt/none" "$mnt/stalled" >"$tmp/want"
    check "tool on a terminal, an empty listing, then one that waits: exit 0, byte for byte" \
        test $rc -eq 0 -a "$(cmp -s "$tmp/got" "$tmp/want" && echo same)" = same
fi

for example in "$@"; do
    prog=${example##*/}
    run "$example" "$mnt/bad" >"$tmp/out" 2>"$tmp/err"
    failed_once "$prog, a reader failing with ENAMETOOLONG"
    run "$example" "$mnt/long" >"$tmp/got" 2>"$tmp/err"
    check "$prog, names up to 1,024 bytes: exit 0" test $? -eq 0 -a ! -s "$tmp/err"
    check "$prog, names up to 1,024 bytes: each whole" cmp -s "$tmp/got" "$tmp/long"
    run "$example" "$mnt/nul" >"$tmp/got" 2>"$tmp/err"
    failed_once "$prog, a name that starts with NUL"
    check "$prog, a name that starts with NUL: no empty name" test "$(grep -c '^$' "$tmp/got")" -eq 0
done

[ "$fails" -eq 0 ]
