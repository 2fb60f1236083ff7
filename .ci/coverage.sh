#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Source-based coverage with MC/DC: the coverage workflow builds with clang 19
# and runs every test but the soak, each process writing a profile of its
# own; this merges them, writes a text summary and an HTML report under
# build/coverage/, and fails unless the library, the C++ header and the tool
# each reach 100 % of lines, branches and MC/DC conditions.
set -eu
cd "$(dirname "$0")/.."
build=build/coverage
rm -rf "$build/profiles"
cmake --workflow --preset coverage >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
grep 'tests passed' "$build.log"
llvm-profdata-19 merge -sparse "$build"/profiles/*.profraw -o "$build/merged.profdata"
# Every program of the build that holds code of the three files, those built
# without exceptions (hpp_noexcept, the manual's second example) included,
# whose class is another and must be covered as well.
set -- "$build/libveldran_dir.so"
for f in "$build/tools/veldran-ls" "$build"/tests/*_test "$build"/tests/hpp_noexcept \
    "$build"/tests/readme_* "$build"/tests/man_*; do
    [ -x "$f" ] && set -- "$@" -object "$f"
done
files="src/dir.cpp include/veldran/dir.hpp tools/veldran-ls.cpp"
# llvm-cov warns of "functions with mismatched data": only placeholder
# records may be among them (.ci/mismatches.sh).
# shellcheck disable=SC2086 # one word per file
llvm-cov-19 report -dump -instr-profile "$build/merged.profdata" "$@" $files >"$build/dump.txt" 2>&1 ||
    { cat "$build/dump.txt"; echo "coverage: llvm-cov report -dump failed"; exit 1; }
# grep's 1 is no mismatch at all; its 2, a failure of its own.
grep '^hash-mismatch' "$build/dump.txt" >"$build/mismatch.txt" || [ $? = 1 ]
sh .ci/mismatches.sh "$build/mismatch.txt"
# shellcheck disable=SC2086
llvm-cov-19 report -instr-profile "$build/merged.profdata" -show-mcdc-summary "$@" $files 2>"$build/report.err"
grep -v 'functions have mismatched data' "$build/report.err" >&2 || [ $? = 1 ]
# shellcheck disable=SC2086
llvm-cov-19 show -instr-profile "$build/merged.profdata" -format=html -output-dir "$build/html" \
    -show-mcdc -show-branches=count -show-line-counts-or-regions "$@" $files 2>"$build/report.err"
grep -v 'functions have mismatched data' "$build/report.err" >&2 || [ $? = 1 ]
echo "coverage: HTML report in $build/html/index.html"
# shellcheck disable=SC2086
llvm-cov-19 export -instr-profile "$build/merged.profdata" -summary-only "$@" $files 2>"$build/report.err" |
    python3 -c '
import json, sys
short = 0
for f in json.load(sys.stdin)["data"][0]["files"]:
    name = f["filename"]
    for kind in ("lines", "branches", "mcdc"):
        s = f["summary"].get(kind)
        if s is None:
            print("coverage: no", kind, "figures for", name)
            short += 1
        elif s["covered"] != s["count"]:
            print("coverage:", name + ":", kind, s["covered"], "of", s["count"])
            short += 1
sys.exit(1 if short else 0)
'
grep -v 'functions have mismatched data' "$build/report.err" >&2 || [ $? = 1 ]
echo "coverage: 100 % of lines, branches and MC/DC conditions in $files"
