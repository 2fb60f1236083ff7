#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Programs of two units that include <veldran/dir.hpp>, built differently,
# each PAIR the flags of the unit with main() and of the unit it calls,
# separated by '|' (tests/CMakeLists.txt gives them: with exceptions and
# without; with libstdc++'s two string ABIs; and, where the compiler is
# clang, without C++ exceptions but with -fexceptions).  Each pair is linked
# in both orders at -O0 and -O2: the two units define no name of the header's
# in common, and each program lists a directory through both units'
# range-for loops alike.  A listing handed from one unit to the other does
# not link, where built alike it does.
#   mixed_modes.sh CXX "CXXFLAGS" NM INCLUDE_DIR LIBRARY PAIR...
set -u
cxx=$1 flags=$2 nm=$3 inc=$4 lib=$5
shift 5
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fails=0
fail() { echo "mixed modes: $*"; fails=$((fails + 1)); }
pairs=$(printf '%s\n' "$@")
# shellcheck disable=SC2086 # one word per flag
compile() { $cxx $flags -std=c++17 -I"$inc" "$@"; }
# unit NAME SOURCE FLAGS...: $tmp/NAME.o is SOURCE compiled with FLAGS.  The
# pairs share most of their units: one asked for again is taken as built.
: >"$tmp/units"
unit() {
    name=$1 src=$2
    shift 2
    key="$src $*"
    n=$(grep -nxF -e "$key" "$tmp/units" | cut -d: -f1)
    if [ -z "$n" ]; then
        n=$(($(wc -l <"$tmp/units") + 1))
        compile "$@" -c -o "$tmp/unit-$n.o" "$src" || return 1
        printf '%s\n' "$key" >>"$tmp/units"
    fi
    cp "$tmp/unit-$n.o" "$tmp/$name.o"
}
# Whether the C++ library has a second string ABI (libstdc++), without which
# (libc++) units that differ only in asking for it are built alike.
unit probe "$here/mixed/passes.cpp" -O0 -D_GLIBCXX_USE_CXX11_ABI=0 &&
    "$nm" -P "$tmp/probe.o" >"$tmp/probe.nm" || { echo "mixed modes: the probe for a second string ABI failed"; exit 1; }
two_abis=no
grep -q cow_string "$tmp/probe.nm" && two_abis=yes
but_abi() { echo "$1" | sed 's/-D_GLIBCXX_USE_CXX11_ABI=0//; s/^ *//; s/ *$//'; }
alike() { [ $two_abis = no ] && [ "$(but_abi "$1")" = "$(but_abi "$2")" ]; }
while IFS= read -r pair; do
    main_flags=${pair%%|*} other_flags=${pair#*|}
    for opt in -O0 -O2; do
        what="${main_flags:-default} with ${other_flags:-default}, $opt"
        # shellcheck disable=SC2086 # one word per flag
        unit main "$here/mixed/main.cpp" $opt $main_flags &&
            unit other "$here/mixed/other.cpp" $opt $other_flags ||
            { fail "$what: a unit does not compile"; continue; }
        # The header's weak definitions in each unit; none may be in both.
        for o in main other; do
            "$nm" -P --defined-only "$tmp/$o.o" >"$tmp/$o.nm" || { fail "$what: $nm failed on $o.o"; continue 2; }
            awk '$1 ~ /7veldran/ && $2 ~ /^[WVuw]$/ { print $1 }' "$tmp/$o.nm" | sort -u >"$tmp/$o.names"
        done
        shared=$(comm -12 "$tmp/main.names" "$tmp/other.names")
        [ -z "$shared" ] || alike "$main_flags" "$other_flags" ||
            fail "$what: both units define $(echo "$shared" | tr '\n' ' ')"
        for order in "main other" "other main"; do
            # shellcheck disable=SC2086
            set -- $order
            # shellcheck disable=SC2086
            $cxx $flags -o "$tmp/program" "$tmp/$1.o" "$tmp/$2.o" "$lib" -Wl,-rpath,"$(dirname "$lib")" ||
                { fail "$what, $1 first: does not link"; continue; }
            if out=$("$tmp/program" "$here" 2>&1); then
                echo "ok: $what, $1 first: $out entries through each unit"
            else
                fail "$what, $1 first: exit $?: $out"
            fi
        done
    done
done <<EOF
$pairs
EOF

# A listing handed to a unit built otherwise does not link, naming the
# function it was handed to; built alike, the same program links and lists.
while IFS= read -r pair; do
    main_flags=${pair%%|*} other_flags=${pair#*|}
    what="a listing from ${main_flags:-default} to ${other_flags:-default}"
    # shellcheck disable=SC2086
    unit passes "$here/mixed/passes.cpp" $main_flags &&
        unit takes-alike "$here/mixed/takes.cpp" $main_flags &&
        unit takes-other "$here/mixed/takes.cpp" $other_flags ||
        { fail "$what: a unit does not compile"; continue; }
    link() { $cxx $flags -o "$tmp/program" "$tmp/passes.o" "$tmp/$1.o" "$lib" -Wl,-rpath,"$(dirname "$lib")"; }
    if ! link takes-alike || ! out=$("$tmp/program" "$here" 2>&1); then
        fail "$what: built alike, it does not link or list: $out"; continue
    fi
    if alike "$main_flags" "$other_flags"; then
        echo "ok: $what: one string ABI in this C++ library, built alike: $out entries"; continue
    fi
    if link takes-other >"$tmp/link.log" 2>&1; then
        fail "$what: built otherwise, the program linked"
    elif grep -q 'count_listing' "$tmp/link.log"; then
        echo "ok: $what: built alike, $out entries; built otherwise, no link"
    else
        fail "$what: built otherwise, the link failed, but not for the function the listing was handed to: $(cat "$tmp/link.log")"
    fi
done <<EOF
$pairs
EOF
[ "$fails" -eq 0 ]
