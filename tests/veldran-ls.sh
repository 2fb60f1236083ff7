#!/bin/sh
# The listing tool as a user runs it: output, headings, errors and exit status.
# The arguments are the command that runs the tool (an emulator may come first).
[ $# -gt 0 ] || { echo "usage: veldran-ls.sh COMMAND..." >&2; exit 2; }
fails=0
tmp=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT INT TERM

check() { # description, then a command that must succeed
    what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fails=$((fails + 1)); fi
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
check "blocks are separated by an empty line" test "$(grep -c '^$' "$tmp/out")" -eq 2

"$@" -x >/dev/null 2>"$tmp/err"
check "an unknown option is a usage error, exit 2" test $? -eq 2
check "a usage error points to --help" grep -q -- --help "$tmp/err"
"$@" --help >"$tmp/out"
check "--help exits 0 with a usage line" grep -q '^Usage: veldran-ls' "$tmp/out"
"$@" --version >"$tmp/out"
check "--version names the tool and its version" grep -q '^veldran-ls [0-9]' "$tmp/out"

if [ -w /dev/full ]; then
    "$@" "$tmp/a" >/dev/full 2>/dev/null
    check "a write error gives exit 1" test $? -eq 1
fi

[ "$fails" -eq 0 ]
