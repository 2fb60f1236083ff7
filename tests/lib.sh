# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the scripts that run a program as a user would.  They set
# `faults` (tests/faults_preloaded.c built as a module) and leave the command that
# runs the program, an emulator or valgrind first, in "$@"; an installed test
# takes the emulator from VELDRAN_DIR_TEST_LAUNCHER, as its runner does.
# shellcheck disable=SC2086 # one word per word of the launcher
[ -z "${VELDRAN_DIR_TEST_LAUNCHER:-}" ] || set -- $VELDRAN_DIR_TEST_LAUNCHER "$@"
case ${1##*/} in qemu-*) emulated=1 ;; *) emulated=0 ;; esac
fails=0
tmp=$(mktemp -d) || exit 1
trap 'chmod -R u+rwx "$tmp"; rm -rf "$tmp"' EXIT INT TERM
# into_full COMMAND...: the command with its standard output where every
# write fails, and $nospace that failure's message.  That is /dev/full where
# the system has it; elsewhere (NetBSD) a file that already reaches past the
# file-size limit below, made sparse by one byte written at 64 MiB before the
# limit is set, so that each write fails with EFBIG (SIGXFSZ ignored), while
# the command's other files, standard error among them, start at 0 and stay
# within it.  Before any check relies on that file, a write into it must be
# seen to fail so.
# VELDRAN_DIR_TEST_DEV_FULL names the device; a missing path hides it.  With
# VELDRAN_DIR_TEST_ONLY_WRITES=1 a script runs its write-error checks alone:
# they are what differs where there is no device.
full=${VELDRAN_DIR_TEST_DEV_FULL-/dev/full}
only_writes=${VELDRAN_DIR_TEST_ONLY_WRITES:-0}
if [ -w "$full" ]; then
    nospace='No space left on device'
else
    nospace='File too large'
    sink=$tmp/past-limit
    printf x | dd of="$sink" bs=1 seek=67108863 2>"$tmp/dd.err" ||
        { echo "FAIL: the file past the file-size limit could not be made: $(cat "$tmp/dd.err")"; exit 1; }
fi
# A program that loops on an error and writes without end is stopped once its
# output reaches some megabytes (16 MiB).
ulimit -f 32768
if [ ! -w "$full" ]; then
    size_of() { if [ -f "$sink" ]; then ls -ln "$sink" | awk '{ print $5 " bytes" }'; else echo "no file"; fi; }
    size=$(size_of)
    (trap '' XFSZ; echo more | cat >>"$sink") 2>"$tmp/probe.err"
    probe=$?
    if [ "$probe" -eq 0 ] || [ "$(size_of)" != "$size" ] || ! grep -q "$nospace" "$tmp/probe.err"; then
        echo "FAIL: the file past the file-size limit ($size, dd: $(tr '\n' ' ' <"$tmp/dd.err")) takes writes" \
            "or refuses them otherwise than with '$nospace' (cat exit $probe: $(cat "$tmp/probe.err")):" \
            "the write-error checks would prove nothing"
        exit 1
    fi
fi
into_full() {
    if [ -w "$full" ]; then
        "$@" >"$full"
    else
        (trap '' XFSZ; "$@" >>"$tmp/past-limit")
    fi
}

# past_buffer DIR BYTE: DIR made with 700 entries, each a number and 96 of
# BYTE, more output than the tool buffers (64 KiB), so that the byte where a
# write fails, the 65,537th, falls inside a run of BYTE.
past_buffer() {
    mkdir "$1"
    run_of=$(printf "%096d" 0 | tr 0 "$2")
    (cd "$1" && seq -f '%04g' 1 700 | sed "s/\$/$run_of/" | xargs touch)
}

check() { # description, then a command that must succeed
    what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; fails=$((fails + 1)); fi
}

# failed_once WHAT, right after a run with its standard error in $tmp/err:
# the run ended with status 1 and one line of message.
failed_once() {
    rc=$?
    check "$1: exit 1" test $rc -eq 1
    check "$1: one message" test "$(wc -l <"$tmp/err")" -eq 1
}

# with_faults VAR=VALUE... COMMAND...: the command with the fault module
# preloaded and armed; an emulator takes the variables through its own.
with_faults() {
    vars=
    while [ $# -gt 0 ]; do
        case $1 in *=*) vars="$vars${vars:+ }$1"; shift ;; *) break ;; esac
    done
    if [ "$emulated" = 1 ]; then
        QEMU_SET_ENV=$(echo "LD_PRELOAD=$faults $vars" | tr ' ' ,) "$@"
    else
        # shellcheck disable=SC2086 # one word per variable
        env LD_PRELOAD="$faults" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" \
            $vars "$@"
    fi
}
