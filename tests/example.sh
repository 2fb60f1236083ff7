#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# A documented example as a user runs it, on each case its loop must handle:
# a directory, a path whose open fails with ENAMETOOLONG, standard output on a
# full device, a reader that fails for good (with EIO, or with ENAMETOOLONG,
# which must not pass for a skipped entry), an entry whose name is too long
# and a failed close.  Each must end, with exit status 1 and a one-line
# message for each failure.
#   example.sh FAULTS skips|stops COMMAND...
# FAULTS is - for a static program, which no module can be preloaded into:
# the injected cases are then skipped.
# With `skips` the example goes on after the over-long entry and lists the
# rest; with `stops` it ends there (the C++ range-for).
[ $# -gt 2 ] || { echo "usage: example.sh FAULTS skips|stops COMMAND..." >&2; exit 2; }
faults=$1 long=$2
shift 2
. "$(dirname "$0")/lib.sh"
export LC_ALL=C

mkdir "$tmp/d"
touch "$tmp/d/one" "$tmp/d/.dot" "$tmp/d/two"
ls -a "$tmp/d" | sort >"$tmp/want"

full_device() {
    into_full "$@" "$tmp/d" 2>"$tmp/err"
    failed_once "standard output on a full device"
}
if [ "$only_writes" = 1 ]; then
    full_device "$@"
    [ "$fails" -eq 0 ]
    exit
fi

"$@" "$tmp/d" >"$tmp/out" 2>"$tmp/err"
check "lists a directory, exit 0" test $? -eq 0
sort "$tmp/out" >"$tmp/got"
check "every entry, once" cmp -s "$tmp/got" "$tmp/want"
check "nothing on stderr" test ! -s "$tmp/err"

long_path=$tmp/$(printf '%0300d' 0)
"$@" "$long_path" >"$tmp/out" 2>"$tmp/err"
failed_once "an open that fails with ENAMETOOLONG"
check "an open that fails with ENAMETOOLONG: nothing listed" test ! -s "$tmp/out"

full_device "$@"

if [ "$faults" = - ]; then
    echo "skipped: the injected cases"
    [ "$fails" -eq 0 ]
    exit
fi

with_faults VELDRAN_FAULT_EIO_AFTER=1 "$@" "$tmp/d" >"$tmp/out" 2>"$tmp/err"
failed_once "a reader that fails for good"
check "a reader that fails for good: the name before it" test "$(wc -l <"$tmp/out")" -eq 1

with_faults VELDRAN_FAULT_EIO_AFTER=1 VELDRAN_FAULT_TOOLONG=1 "$@" "$tmp/d" >"$tmp/out" 2>"$tmp/err"
failed_once "a reader that fails for good with ENAMETOOLONG"
check "a reader that fails for good with ENAMETOOLONG: the name before it" test "$(wc -l <"$tmp/out")" -eq 1

with_faults VELDRAN_FAULT_CLOSE=1 "$@" "$tmp/d" >"$tmp/out" 2>"$tmp/err"
failed_once "a failed close"
sort "$tmp/out" >"$tmp/got"
check "a failed close: every entry listed before it" cmp -s "$tmp/got" "$tmp/want"

with_faults VELDRAN_FAULT_LONG_AT=1 "$@" "$tmp/d" >"$tmp/out" 2>"$tmp/err"
failed_once "an over-long entry"
if [ "$long" = skips ]; then
    sort "$tmp/out" >"$tmp/got"
    check "an over-long entry is skipped and the rest listed" cmp -s "$tmp/got" "$tmp/want"
else
    check "an over-long entry ends the listing after the name before it" test "$(wc -l <"$tmp/out")" -eq 1
fi

[ "$fails" -eq 0 ]
