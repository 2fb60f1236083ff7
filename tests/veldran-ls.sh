#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The listing tool as a user runs it: output, headings, errors, exit status,
# injected faults and a real terminal.
#   veldran-ls.sh FAULTS PTY_RUN PRINTABLE COMMAND...
# COMMAND runs the tool (an emulator or valgrind may come first).  FAULTS is
# tests/faults_preloaded.c built as a module, preloaded into the tool to make
# faults, or - to skip those checks; PTY_RUN and PRINTABLE are
# tests/pty_run.c and tests/printable.c built, or - to skip the terminal
# checks.  Nothing here is GNU's or glibc's alone: what is skipped is said.
[ $# -gt 3 ] || { echo "usage: veldran-ls.sh FAULTS PTY_RUN PRINTABLE COMMAND..." >&2; exit 2; }
faults=$1 pty_run=$2 printable=$3
shift 3
. "$(dirname "$0")/lib.sh"
# A UTF-8 locale: C.UTF-8 where there is one, else any.
locales=$(locale -a) || { echo "FAIL: locale -a"; exit 1; }
utf8=$(printf '%s\n' "$locales" | grep -ix 'c\.utf-\{0,1\}8' | head -n 1)
[ -n "$utf8" ] || utf8=$(printf '%s\n' "$locales" | grep -i '\.utf-\{0,1\}8$' | head -n 1)

mkdir "$tmp/a" "$tmp/b"
touch "$tmp/a/one" "$tmp/a/.dot" "$tmp/a/with space" "$tmp/b/two"
nl='
'
touch "$tmp/b/new${nl}line"
export LC_ALL=C
# The C libraries word some messages differently (glibc, musl).
eio='\(Input/output error\|I/O error\)'
toolong='\(File name too long\|Filename too long\)'

# Writes that fail (lib.sh's into_full).
write_errors() {
    # More escaped output than the tool buffers, so that the write that
    # fails falls inside a name of one kind: invalid bytes, control bytes,
    # printable ones.
    for kind in '\377' '\001' x; do
        past_buffer "$tmp/full" "$(printf "$kind")"
        into_full env LC_ALL="${utf8:-C}" "$@" -q "$tmp/full" 2>"$tmp/err"
        check "escaped names of $kind onto a full device: exit 1" test $? -eq 1
        check "escaped names of $kind onto a full device: the write's own error, once" \
            test "$(cat "$tmp/err")" = "veldran-ls: write error: $nospace"
        if [ $kind = x ]; then
            # Once the output is lost, no later directory is opened or reported.
            into_full "$@" "$tmp/full" "$tmp/missing" 2>"$tmp/err"
            check "output lost in the first directory: the write error alone, exit 1" \
                test $? -eq 1 -a "$(cat "$tmp/err")" = "veldran-ls: write error: $nospace"
        fi
        if [ $kind = x ] && [ "$faults" != - ]; then
            # Output lost, then a failed close: both reported, the close first.
            into_full with_faults VELDRAN_FAULT_CLOSE=1 "$@" "$tmp/full" 2>"$tmp/err"
            check "output lost, then a failed close: exit 1" test $? -eq 1
            check "output lost, then a failed close: both reported, in that order" \
                test "$(sed 's/: [^:]*$//' "$tmp/err" | tr '\n' '|')" = "veldran-ls: $tmp/full|veldran-ls: write error|"
        fi
        rm -rf "$tmp/full"
    done
    for args in "$tmp/a" "$tmp/a $tmp/missing $tmp/a/one" --help --version; do
        # shellcheck disable=SC2086 # the words are the arguments
        into_full "$@" $args 2>"$tmp/err"
        check "a write error with $args gives exit 1" test $? -eq 1
        check "a write error with $args is reported with the write's own error" \
            grep -qx "veldran-ls: write error: $nospace" "$tmp/err"
    done
    # A write that fails on one byte, or at the start of a heading, is
    # reported with that write's error too.  The output buffer (64 KiB) fills
    # just before it: the blocks of an empty directory have sizes fixed by
    # its path (a separator, the path, ':', an end, then "." and ".." with
    # theirs), and slashes added to the first path place the byte after
    # 64 KiB in a later block where it is wanted.
    mkdir "$tmp/e"
    p=${#tmp}; p=$((p + 2)) # "$tmp/e"
    while read -r at opt byte place; do
        first=$tmp/e
        # the first block has ${#first}+7 bytes, each later one p+8
        until [ $(((65536 - ${#first} - 7 - at) % (p + 8))) -eq 0 ]; do first=$first/; done
        args="$first $(yes "$tmp/e" | head -n $(((65536 - ${#first} - 7 - at) / (p + 8) + 2)))"
        [ "$opt" = - ] && opt=
        # shellcheck disable=SC2086 # one word per directory
        "$@" $opt $args | od -An -c -j 65536 -N 1 | tr -d ' ' >"$tmp/out"
        check "the byte after 64 KiB is $place" test "$(cat "$tmp/out")" = "$byte"
        # shellcheck disable=SC2086
        into_full "$@" $opt $args 2>"$tmp/err"
        check "a write that fails on $place: exit 1" test $? -eq 1
        check "a write that fails on $place: the write's own error, once" \
            test "$(cat "$tmp/err")" = "veldran-ls: write error: $nospace"
    done <<EOF
0 - \\n the separator before a heading
1 - / a heading's name
$((p + 1)) - : a heading's colon
$((p + 2)) - \\n a heading's newline
$((p + 2)) -0 \\0 a heading's NUL
$((p + 7)) - \\n an entry's newline
EOF
}
# Where only the write-error checks differ (tests/without-dev-full.sh), they
# alone run.
if [ "$only_writes" = 1 ]; then
    write_errors "$@"
    [ "$fails" -eq 0 ]
    exit
fi

"$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "lists a directory, dot entries included, exit 0" test $? -eq 0
sort "$tmp/out" >"$tmp/got"
ls -a "$tmp/a" | sort >"$tmp/want"
check "same names as ls -a" cmp -s "$tmp/got" "$tmp/want"
check "nothing on stderr" test ! -s "$tmp/err"

# Into a pipe, through cat into a file, so that lib.sh's file-size limit
# stops a tool that writes without end there too.
(cd "$tmp/a" && "$@") | cat >"$tmp/raw"
sort "$tmp/raw" >"$tmp/got"
check "no argument lists ." cmp -s "$tmp/got" "$tmp/want"

"$@" -0 "$tmp/b" >"$tmp/out"
check "-0 ends each of 4 names with NUL" test "$(tr -cd '\000' <"$tmp/out" | wc -c)" -eq 4
check "-0 keeps the newline inside a name" test "$(tr '\000' '\n' <"$tmp/out" | grep -c '^line$')" -eq 1

"$@" "$tmp/a" "$tmp/missing" "$tmp/b" >"$tmp/out" 2>"$tmp/err"
check "a failed directory gives exit 1" test $? -eq 1
check "the error names the directory and the reason" \
    grep -qx "veldran-ls: $tmp/missing: No such file or directory" "$tmp/err"

# Expected listings come from ls -f -a: -f alone shows dot entries on some
# systems and not on others.
# Several directories, a failed one first and one among them, byte for byte
# in both forms: no separator before the first block, none for a failure, and
# with -0 a name that looks like a heading is no heading.
mkdir "$tmp/z" "$tmp/z/q" "$tmp/z/r"
touch "$tmp/z/q/x" "$tmp/z/r/q:"
for sep in nl nul; do
    (
        cd "$tmp/z" || exit 1
        if [ $sep = nl ]; then
            echo q:; ls -f -a q; echo; echo r:; ls -f -a r
        else
            printf 'q:\000'; ls -f -a q | tr '\n' '\000'
            printf '\000'
            printf 'r:\000'; ls -f -a r | tr '\n' '\000'
        fi
    ) >"$tmp/want"
    opt=; [ $sep = nul ] && opt=-0
    (cd "$tmp/z" && "$@" $opt missing q missing r) >"$tmp/got" 2>"$tmp/err"
    check "$sep: several directories with failures among them, exit 1" test $? -eq 1
    check "$sep: headings, names, one separator between blocks, byte for byte" \
        cmp -s "$tmp/got" "$tmp/want"
    check "$sep: each failure reported once" test "$(grep -c '^veldran-ls: missing: ' "$tmp/err")" -eq 2
done
# -q and -0 however given, grouped either way or apart, with or without a
# directory operand: NUL-ended names, the newline inside one escaped.
for opts in "-q0 $tmp/b" "-0q $tmp/b" "-q -0 $tmp/b" "-w -0q $tmp/b" "-q -0"; do
    # shellcheck disable=SC2086 # the words are the arguments
    (cd "$tmp/b" && "$@" $opts) >"$tmp/out"
    check "$opts: each of 4 names ends with NUL" test "$(tr -cd '\000' <"$tmp/out" | wc -c)" -eq 4
    check "$opts: the newline in a name is escaped" \
        test "$(tr '\000' '\n' <"$tmp/out" | grep -cx 'new?line')" -eq 1
done
(cd "$tmp/z" && "$@" -0 q) >"$tmp/got"
(cd "$tmp/z" && ls -f -a q | tr '\n' '\000') >"$tmp/want"
check "-0 with one directory: the bare names" cmp -s "$tmp/got" "$tmp/want"

# Into one file, a message comes after the names listed before it.
(cd "$tmp/z" && "$@" q missing r) >"$tmp/got" 2>&1
(
    cd "$tmp/z" || exit 1
    echo q:; ls -f -a q; echo "veldran-ls: missing: No such file or directory"; echo; echo r:; ls -f -a r
) >"$tmp/want"
check "stdout and stderr in one file: the message in its place" cmp -s "$tmp/got" "$tmp/want"

mkdir "$tmp/-d" "$tmp/-"
touch "$tmp/-d/in-dash" "$tmp/-/in-lone-dash"
(cd "$tmp" && "$@" -- -d) >"$tmp/out"
check "after --, a name starting with - is a directory" grep -qx in-dash "$tmp/out"
check "-- is no directory: one directory, no heading" test "$(grep -c ':$' "$tmp/out")" -eq 0
(cd "$tmp" && "$@" -0 -- -d) >"$tmp/out"
check "-- after another option ends the options" \
    test "$(tr '\000' '\n' <"$tmp/out" | grep -cx -e in-dash -e '-d:')" -eq 1
(cd "$tmp" && "$@" -) >"$tmp/out"
check "- alone is a directory" grep -qx in-lone-dash "$tmp/out"
(cd "$tmp" && "$@" a -d) >"$tmp/out"
check "after the first directory, every argument is a directory" grep -qx -- "-d:" "$tmp/out"

if [ "$faults" = - ]; then
    echo "skipped: the injected faults"
else
# An over-long name is skipped and reported, and the listing goes on, at the
# start of a listing and after other names.
ls -a "$tmp/b" | sort >"$tmp/want"
for at in 0 2; do
    with_faults VELDRAN_FAULT_LONG_AT=$at "$@" "$tmp/b" >"$tmp/out" 2>"$tmp/err"
    check "long name at $at: exit 1" test $? -eq 1
    check "long name at $at: the skipped entry is reported" \
        grep -qx "veldran-ls: $tmp/b: entry skipped: $toolong" "$tmp/err"
    sort "$tmp/out" >"$tmp/got"
    check "long name at $at: every real entry is listed" cmp -s "$tmp/got" "$tmp/want"
done

# A reader that fails for good: the names before it, one report, exit 1.
with_faults VELDRAN_FAULT_EIO_AFTER=2 "$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "a read error gives exit 1" test $? -eq 1
check "a read error keeps the names read before it" test "$(wc -l <"$tmp/out")" -eq 2
check "a read error is reported once" \
    test "$(grep -cx "veldran-ls: $tmp/a: $eio" "$tmp/err")" -eq 1
# A reader whose every read fails with ENAMETOOLONG is no skipped entry:
# the listing stops there with one report.
with_faults VELDRAN_FAULT_EIO_AFTER=2 VELDRAN_FAULT_TOOLONG=1 "$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "a reader failing with ENAMETOOLONG: exit 1" test $? -eq 1
check "a reader failing with ENAMETOOLONG: the names before it" test "$(wc -l <"$tmp/out")" -eq 2
check "a reader failing with ENAMETOOLONG: one report, as an I/O error" \
    test "$(wc -l <"$tmp/err")" -eq 1 -a "$(grep -cx "veldran-ls: $tmp/a: $eio" "$tmp/err")" -eq 1
with_faults VELDRAN_FAULT_EIO_AFTER=0 "$@" "$tmp/a" "$tmp/b" >"$tmp/out" 2>"$tmp/err"
rc=$?
check "a read error in each directory: both reported, exit 1" \
    test $rc -eq 1 -a "$(grep -c "^veldran-ls: $tmp/[ab]: " "$tmp/err")" -eq 2

# A failing close, alone and after a read error: the listing still ends.
with_faults VELDRAN_FAULT_CLOSE=1 "$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "a failed close gives exit 1" test $? -eq 1
check "a failed close comes after every name" test "$(wc -l <"$tmp/out")" -eq 5
check "a failed close is reported" grep -qx "veldran-ls: $tmp/a: $eio" "$tmp/err"
with_faults VELDRAN_FAULT_EIO_AFTER=1 VELDRAN_FAULT_CLOSE=1 "$@" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
rc=$?
check "a read error, then a failed close: both reported" \
    test $rc -eq 1 -a "$(grep -cx "veldran-ls: $tmp/a: $eio" "$tmp/err")" -eq 2

# Into a file or a pipe the output goes in whole buffers (64 KiB): no more
# writes than the bytes need, as the kernel counts them.  Under valgrind it
# counts valgrind's own too.
mkdir "$tmp/many"
(cd "$tmp/many" && seq -f 'entry-%035g' 1 3000 | xargs touch)
sinks="file pipe"
case ${1##*/} in valgrind*) sinks= ; echo "skipped: the writes counted (under valgrind)" ;; esac
for sink in $sinks; do
    rm -f "$tmp/writes"
    if [ $sink = file ]; then
        with_faults VELDRAN_COUNT_WRITES="$tmp/writes" "$@" "$tmp/many" >"$tmp/out"
    else
        with_faults VELDRAN_COUNT_WRITES="$tmp/writes" "$@" "$tmp/many" | cat >"$tmp/out"
    fi
    if [ ! -s "$tmp/writes" ]; then
        echo "skipped: the writes into a $sink counted (no /proc/self/io)"
        continue
    fi
    bytes=$(wc -c <"$tmp/out")
    check "3,002 names into a $sink: $bytes bytes in at most $(((bytes + 65535) / 65536)) writes (made $(cat "$tmp/writes"))" \
        test "$(cat "$tmp/writes")" -le $(((bytes + 65535) / 65536)) -a "$(wc -l <"$tmp/out")" -eq 3002
done
fi

"$@" -x >/dev/null 2>"$tmp/err"
check "an unknown option is a usage error, exit 2" test $? -eq 2
check "an unknown option is named as getopt names it" grep -qx "veldran-ls: invalid option -- 'x'" "$tmp/err"
check "a usage error points to --help" grep -qx "Try 'veldran-ls --help'." "$tmp/err"
check "a usage error: two lines" test "$(wc -l <"$tmp/err")" -eq 2
# The first byte of a cluster that is no option, wherever the good ones
# fall, a '+' among them.
for cluster in 0qk wq+; do
    bad=${cluster#??}
    "$@" "-$cluster" "$tmp/a" >"$tmp/out" 2>"$tmp/err"
    check "an unknown option after good ones, -$cluster: exit 2, nothing listed" test $? -eq 2 -a ! -s "$tmp/out"
    check "an unknown option after good ones, -$cluster: the one offending byte" \
        grep -qx "veldran-ls: invalid option -- '$bad'" "$tmp/err"
done
esc=$(printf '\033')
"$@" "-${esc}]2;PWNED" 2>"$tmp/err"
check "an unknown option into a file: its byte as it is" grep -qx "veldran-ls: invalid option -- '$esc'" "$tmp/err"
"$@" -q "-${esc}]2;PWNED" 2>"$tmp/err"
check "an unknown option with -q: escaped" grep -qx "veldran-ls: invalid option -- '?'" "$tmp/err"
"$@" --foo "$tmp/a" >"$tmp/out" 2>"$tmp/err"
check "an unknown long option: exit 2, nothing listed" test $? -eq 2 -a ! -s "$tmp/out"
check "an unknown long option is named whole" \
    test "$(cat "$tmp/err")" = "veldran-ls: unrecognized option '--foo'${nl}Try 'veldran-ls --help'."
"$@" -q "--fo${esc}o" 2>"$tmp/err"
check "an unknown long option with -q: escaped" grep -qx "veldran-ls: unrecognized option '--fo?o'" "$tmp/err"
"$@" --helpful >"$tmp/out" 2>"$tmp/err"
check "an option that only starts with --help: exit 2, nothing on stdout" test $? -eq 2 -a ! -s "$tmp/out"
check "an option that only starts with --help: unrecognized" \
    grep -qx "veldran-ls: unrecognized option '--helpful'" "$tmp/err"
"$@" --help >"$tmp/out"
check "--help exits 0 with a usage line" grep -q '^Usage: veldran-ls' "$tmp/out"
check "--help: no line wider than 80 columns" test "$(awk 'length($0) > 80' "$tmp/out")" = ""
"$@" --version >"$tmp/version"
check "--version: one line, ended by a newline" \
    test "$(wc -l <"$tmp/version")" -eq 1 -a "$(tail -c 1 "$tmp/version" | od -An -c | tr -d ' ')" = '\n'
check "--version: the tool and a version of three numbers" grep -qx 'veldran-ls [0-9]*\.[0-9]*\.[0-9]*' "$tmp/version"
check "--help: the usage alone, without the version line" test "$(grep -cxF "$(cat "$tmp/version")" "$tmp/out")" -eq 0
# --help and --version alike: whatever follows is not looked at; an
# argument of their own is a usage error.
for opt in --help --version; do
    "$@" $opt >"$tmp/alone"
    "$@" -0 $opt "$tmp/missing" -x >"$tmp/out" 2>"$tmp/err"
    check "$opt, then an operand and a bad option: exit 0, no message" test $? -eq 0 -a ! -s "$tmp/err"
    check "$opt, then an operand and a bad option: the same output" cmp -s "$tmp/out" "$tmp/alone"
    "$@" $opt=x >"$tmp/out" 2>"$tmp/err"
    check "$opt=x: exit 2, nothing on stdout" test $? -eq 2 -a ! -s "$tmp/out"
    check "$opt=x: named as getopt_long names it" \
        test "$(cat "$tmp/err")" = "veldran-ls: option '$opt' doesn't allow an argument${nl}Try 'veldran-ls --help'."
    # A unique abbreviation is the option, as getopt_long takes it.
    abbrevs="--h --hel"
    [ $opt = --version ] && abbrevs="--v --vers"
    for abbrev in $abbrevs; do
        "$@" "$abbrev" >"$tmp/out" 2>"$tmp/err"
        check "$abbrev: as $opt" cmp -s "$tmp/out" "$tmp/alone"
        "$@" "$abbrev=x" 2>"$tmp/err"
        check "$abbrev=x: named as $opt" \
            grep -qx "veldran-ls: option '$opt' doesn't allow an argument" "$tmp/err"
    done
done

# An unknown option is named as a whole character of the locale, or as one
# byte where the bytes there form none.
if [ -z "$utf8" ]; then
    echo "skipped: an unknown option of several bytes (no UTF-8 locale in locale -a)"
elif [ "$emulated" = 1 ]; then
    echo "skipped: an unknown option of several bytes (no UTF-8 locale of the target's own under the emulator)"
else
    rlo=$(printf '\342\200\256')
    while IFS='|' read -r opts bad shown about; do
        # shellcheck disable=SC2086 # the words are the arguments
        LC_ALL=$utf8 "$@" $opts "-$bad" 2>"$tmp/err"
        check "an unknown option, $about: exit 2" test $? -eq 2
        check "an unknown option, $about: named as '$shown'" \
            test "$(head -n 1 "$tmp/err")" = "veldran-ls: invalid option -- '$shown'"
    done <<EOF
|$(printf '\303\251')|$(printf '\303\251')|a character of two bytes
-q|$rlo|???|a bidirectional control, with -q
|$rlo|$rlo|a bidirectional control, into a file
|$(printf '\377')|$(printf '\377')|an invalid byte
|$(printf '\377x')|$(printf '\377')|an invalid byte before another
|$(printf '\303')|$(printf '\303')|a character cut short
EOF
fi

write_errors "$@"

# On a terminal each byte that is not part of a printable character is '?':
# no name reaches the terminal as control bytes.  Into a pipe, names are raw.
if [ "$pty_run" = - ] || [ "$printable" = - ]; then
    echo "skipped: the terminal checks (no pseudo-terminal helper)"
elif [ "$emulated" = 1 ]; then
    echo "skipped: the terminal checks (no UTF-8 locale of the target's own under the emulator)"
elif [ -z "$utf8" ]; then
    echo "skipped: the terminal checks (no UTF-8 locale in locale -a)"
else
    bel=$(printf '\007') cr=$(printf '\r')
    mkdir "$tmp/t"
    # name, then what a UTF-8 terminal shows, then what a C-locale one shows.
    # "=" is what the C library's iswprint lets through, which the tool
    # follows: zero-width and combining characters are printable on some
    # systems and not on others.  Controls, C1 bytes, invalid bytes and the
    # bidirectional controls are '?' everywhere; a space passes everywhere.
    cat >"$tmp/cases" <<EOF
plain space|plain space|plain space
title$esc]0;TITLE$bel$esc[2J|title?]0;TITLE??[2J|title?]0;TITLE??[2J
cr${cr}over|cr?over|cr?over
del$(printf '\177')x|del?x|del?x
c1-utf8$(printf '\302\233')x|c1-utf8??x|c1-utf8??x
c1-byte$(printf '\233')x|c1-byte?x|c1-byte?x
bad$(printf '\377\376')|bad??|bad??
cut$(printf '\303')|cut?|cut?
cut3$(printf '\342\202')|cut3??|cut3??
caf$(printf '\303\251')|=|caf??
$(printf '\346\227\245\346\234\254')|=|??????
report$(printf '\342\200\256')fdp.exe|report???fdp.exe|report???fdp.exe
isolate$(printf '\342\201\246')x$(printf '\342\201\251')|isolate???x???|isolate???x???
marks$(printf '\342\200\216\342\200\217\330\234')|marks????????|marks????????
embed$(printf '\342\200\252\342\200\254')|embed??????|embed??????
joined$(printf '\342\200\215\342\200\214\357\270\217')|=|joined?????????
zero$(printf '\342\200\213\342\201\240\357\273\277')width|=|zero?????????width
$(printf '\314\201')lone|=|??lone
narrow$(printf '\342\200\257')space|=|narrow???space
EOF
    while IFS='|' read -r name _; do touch "$tmp/t/$name"; done <"$tmp/cases"
    for locale in "$utf8" C; do
        {
            printf '.\n..\n'
            while IFS='|' read -r name shown plain; do
                [ "$shown" = = ] && shown=$(LC_ALL=$utf8 "$printable" "$name")
                if [ "$locale" = C ]; then printf '%s\n' "$plain"; else printf '%s\n' "$shown"; fi
            done <"$tmp/cases"
        } | sort >"$tmp/want"
        [ "$locale" = C ] || cp "$tmp/want" "$tmp/want.utf8"
        LC_ALL=$locale "$pty_run" "$@" "$tmp/t" >"$tmp/out"
        check "$locale terminal: exit 0" test $? -eq 0
        sort "$tmp/out" >"$tmp/got"
        check "$locale terminal: each unprintable byte is ?" cmp -s "$tmp/got" "$tmp/want"
        LC_ALL=$locale "$@" -q "$tmp/t" | cat >"$tmp/raw"
        sort "$tmp/raw" >"$tmp/got"
        check "$locale pipe with -q: the same" cmp -s "$tmp/got" "$tmp/want"
        LC_ALL=$locale "$pty_run" "$@" -wq "$tmp/t" | sort >"$tmp/got"
        check "$locale terminal with -wq, the last counting: the same" cmp -s "$tmp/got" "$tmp/want"
    done
    check "UTF-8 terminal: beyond printable ASCII and newlines, only the bytes of characters iswprint lets through" \
        test "$(LC_ALL=$utf8 "$pty_run" "$@" "$tmp/t" | LC_ALL=C tr -d '\n -~' | wc -c)" \
        -eq "$(LC_ALL=C tr -d '\n -~' <"$tmp/want.utf8" | wc -c)"
    "$@" "$tmp/t" | cat >"$tmp/raw"
    sort "$tmp/raw" >"$tmp/want"
    LC_ALL=$utf8 "$pty_run" "$@" -w "$tmp/t" | sort >"$tmp/got"
    check "-w on a terminal: byte for byte, as into a pipe" cmp -s "$tmp/got" "$tmp/want"
    LC_ALL=$utf8 "$@" -qw "$tmp/t" | cat >"$tmp/raw"
    sort "$tmp/raw" >"$tmp/got"
    check "-qw into a pipe, the last counting: byte for byte" cmp -s "$tmp/got" "$tmp/want"
    ls -a "$tmp/t" | sort >"$tmp/plain"
    check "into a pipe: byte for byte what the reader gave" cmp -s "$tmp/want" "$tmp/plain"

    LC_ALL=$utf8 "$pty_run" "$@" -w0 "$tmp/b" >"$tmp/out"
    check "-w0 on a terminal: each of 4 names ends with NUL" test "$(tr -cd '\000' <"$tmp/out" | wc -c)" -eq 4
    check "-w0 on a terminal: the newline in a name is raw" \
        test "$(tr '\000' '\n' <"$tmp/out" | grep -cx 'line')" -eq 1

    # Each stream decides for itself: names by standard output, messages by
    # standard error; -w is about names only, -q about both.
    mkdir "$tmp/t/e${esc}c"
    LC_ALL=$utf8 "$pty_run" sh -c 'exec "$@" 2>"$0"' "$tmp/err" "$@" "$tmp/a" "$tmp/t/e${esc}c" \
        "$tmp/no${esc}pe" >"$tmp/out"
    check "a heading on a terminal is escaped too" grep -qx "$tmp/t/e?c:" "$tmp/out"
    check "names on a terminal, messages into a file: the message byte for byte" \
        grep -qx "veldran-ls: $tmp/no${esc}pe: No such file or directory" "$tmp/err"
    for opt in '' -w; do
        LC_ALL=$utf8 "$pty_run" sh -c 'exec "$@" >"$0"' "$tmp/names" "$@" $opt "$tmp/t" \
            "$tmp/no${esc}pe" >"$tmp/out"
        check "names into a file${opt:+ with $opt}: byte for byte" grep -qx "cr${cr}over" "$tmp/names"
        check "messages on a terminal${opt:+ with $opt}: the path escaped" \
            grep -qx "veldran-ls: $tmp/no?pe: No such file or directory" "$tmp/out"
    done
    "$@" -q "$tmp/no${esc}pe" 2>"$tmp/err"
    check "a message into a file with -q: escaped" \
        grep -qx "veldran-ls: $tmp/no?pe: No such file or directory" "$tmp/err"
    LC_ALL=$utf8 "$pty_run" "$@" "-${esc}]2;PWNED$(printf '\007')" >"$tmp/out"
    check "an unknown option on a terminal: exit 2" test $? -eq 2
    check "an unknown option on a terminal: its byte escaped" \
        grep -qx "veldran-ls: invalid option -- '?'" "$tmp/out"
    check "an unknown option on a terminal: no control byte" test "$(tr -d '\n -~' <"$tmp/out" | wc -c)" -eq 0
    LC_ALL=$utf8 "$pty_run" "$@" "--fo${esc}]2;PWNED$(printf '\007')o" >"$tmp/out"
    check "an unknown long option on a terminal: exit 2" test $? -eq 2
    check "an unknown long option on a terminal: escaped" \
        grep -qx "veldran-ls: unrecognized option '--fo?]2;PWNED?o'" "$tmp/out"
    "$@" "$tmp/no${esc}pe" 2>"$tmp/err"
    check "a message into a file is byte for byte" \
        grep -qx "veldran-ls: $tmp/no${esc}pe: No such file or directory" "$tmp/err"
fi

[ "$fails" -eq 0 ]
