#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The listing tool as a user runs it: output, headings, errors and exit status.
#   veldran-ls.sh PRELOAD COMMAND...
# COMMAND runs the tool (an emulator may come first); PRELOAD is a library
# that, preloaded into the tool, makes an entry named "make-me-long" too long.
[ $# -gt 1 ] || { echo "usage: veldran-ls.sh PRELOAD COMMAND..." >&2; exit 2; }
preload=$1; shift
emulated=0
[ $# -gt 1 ] && emulated=1
fails=0
tmp=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT INT TERM

check() { # description, then a command that must succeed
    what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fails=$((fails + 1)); fi
}

# Runs the tool with the preload; an emulator takes it through its own variable.
with_long_name() {
    if [ $emulated = 1 ]; then
        QEMU_SET_ENV=LD_PRELOAD=$preload "$@"
    else
        LD_PRELOAD=$preload ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 "$@"
    fi
}

mkdir "$tmp/a" "$tmp/b"
touch "$tmp/a/one" "$tmp/a/.dot" "$tmp/a/with space" "$tmp/b/two"
nl='
'
touch "$tmp/b/new${nl}line"
export LC_ALL=C

"$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "lists a directory, dot entries included, exit 0" test $? -eq 0
sort "$tmp/out" >"$tmp/got"
ls -a "$tmp/a" | sort >"$tmp/want"
check "same names as ls -a" cmp -s "$tmp/got" "$tmp/want"
check "nothing on stderr" test ! -s "$tmp/err"

(cd "$tmp/a" && "$@") | sort >"$tmp/got"
check "no argument lists ." cmp -s "$tmp/got" "$tmp/want"

"$@" -0 "$tmp/b" >"$tmp/out"
check "-0 ends each of 4 names with NUL" test "$(tr -cd '\000' <"$tmp/out" | wc -c)" -eq 4
check "-0 keeps the newline inside a name" test "$(tr '\000' '\n' <"$tmp/out" | grep -c '^line$')" -eq 1

"$@" "$tmp/a" "$tmp/missing" "$tmp/b" >"$tmp/out" 2>"$tmp/err"
check "a failed directory gives exit 1" test $? -eq 1
check "the error names the directory and the reason" \
    grep -qx "veldran-ls: $tmp/missing: No such file or directory" "$tmp/err"
check "goes on after a failure" grep -qx two "$tmp/out"
check "each block is headed DIR:" grep -qx "$tmp/b:" "$tmp/out"
check "a failed directory prints nothing on standard output" test "$(grep -c missing "$tmp/out")" -eq 0
check "the two blocks are separated by one empty line" test "$(grep -c '^$' "$tmp/out")" -eq 1

# With -0, blocks are separated by an empty record and start with their
# heading, so a name that looks like another directory's heading is no heading.
mkdir "$tmp/z" "$tmp/z/q" "$tmp/z/r"
touch "$tmp/z/q/x" "$tmp/z/r/q:"
(
    cd "$tmp/z" || exit 1
    printf 'q:\000'; ls -f q | tr '\n' '\000'
    printf '\000'
    printf 'r:\000'; ls -f r | tr '\n' '\000'
) >"$tmp/want"
(cd "$tmp/z" && "$@" -0 q missing r) >"$tmp/got" 2>/dev/null
check "-0 with several directories: heading, names, empty record, byte for byte" \
    cmp -s "$tmp/got" "$tmp/want"
(cd "$tmp/z" && "$@" -0 q) >"$tmp/got"
(cd "$tmp/z" && ls -f q | tr '\n' '\000') >"$tmp/want"
check "-0 with one directory: the bare names" cmp -s "$tmp/got" "$tmp/want"

mkdir "$tmp/-d"
touch "$tmp/-d/in-dash"
(cd "$tmp" && "$@" -- -d a) >"$tmp/out"
check "after --, a name starting with - is a directory" grep -qx in-dash "$tmp/out"
(cd "$tmp" && "$@" a -d) >"$tmp/out"
check "after the first directory, every argument is a directory" grep -qx -- "-d:" "$tmp/out"

# A name too long for the library is skipped, reported, and the listing goes on.
touch "$tmp/b/make-me-long"
with_long_name "$@" "$tmp/b" >"$tmp/out" 2>"$tmp/err"
check "a skipped entry gives exit 1" test $? -eq 1
check "the skipped entry is reported" \
    grep -qx "veldran-ls: $tmp/b: entry skipped: File name too long" "$tmp/err"
ls -a "$tmp/b" | grep -vx make-me-long | sort >"$tmp/want"
sort "$tmp/out" >"$tmp/got"
check "every other entry is still listed" cmp -s "$tmp/got" "$tmp/want"

"$@" -x >/dev/null 2>"$tmp/err"
check "an unknown option is a usage error, exit 2" test $? -eq 2
check "a usage error points to --help" grep -q -- --help "$tmp/err"
"$@" --help >"$tmp/out"
check "--help exits 0 with a usage line" grep -q '^Usage: veldran-ls' "$tmp/out"
"$@" --version >"$tmp/out"
check "--version names the tool and its version" grep -q '^veldran-ls [0-9]' "$tmp/out"

if [ -w /dev/full ]; then
    for args in "$tmp/a" --help --version; do
        "$@" $args >/dev/full 2>"$tmp/err"
        check "a write error with $args gives exit 1" test $? -eq 1
        check "a write error with $args is reported" grep -q '^veldran-ls: write error: ' "$tmp/err"
    done
fi

[ "$fails" -eq 0 ]
