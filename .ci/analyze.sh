#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Static analysis of the library, the tool and the C++ header: GCC's
# -fanalyzer, and clang-tidy with the checks in .clang-tidy; any finding
# fails.  Then, on a throwaway copy whose library uses the cursor after
# freeing it and closes the stream twice, both must fail.
set -eu
. "$(dirname "$0")/lib.sh"
flags="-std=c++17 -I$top/include -D_FILE_OFFSET_BITS=64"
fails=0

for src in src/dir.cpp tools/veldran-ls.cpp; do
    # shellcheck disable=SC2086 # one word per flag
    if g++ $flags -fanalyzer -Werror -fno-exceptions -c -o /dev/null "$top/$src"; then
        echo "analyze: -fanalyzer: $src: clean"
    else
        echo "analyze: -fanalyzer: $src: findings"; fails=$((fails + 1))
    fi
done
# hpp_check.cpp and hpp_noexcept.cpp hold the C++ header with and without exceptions.
for src in src/dir.cpp tools/veldran-ls.cpp tests/hpp_check.cpp tests/hpp_noexcept.cpp; do
    extra=
    [ "$src" = tests/hpp_noexcept.cpp ] && extra=-fno-exceptions
    # shellcheck disable=SC2086
    if clang-tidy --quiet --config-file="$top/.clang-tidy" "$top/$src" -- $flags $extra; then
        echo "analyze: clang-tidy: $src: clean"
    else
        echo "analyze: clang-tidy: $src: findings"; fails=$((fails + 1))
    fi
done
[ $fails -eq 0 ] || { echo "analyze: $fails findings"; exit 1; }

# The planted faults: each analyzer must report them, by the name of its own
# check, on the planted line; failing for any other reason (a copy that does
# not compile, say) fails the step.
copy_tree "$tmp"
python3 - "$tmp/src/dir.cpp" <<'PY'
import sys
p = sys.argv[1]
s = open(p).read()
end = "    free(*handle);\n    errno = saved;\n"
assert end in s
# A second close of the freed cursor's stream.
s = s.replace(end, "    free(*handle);\n    closedir((*handle)->stream);\n    errno = saved;\n")
open(p, "w").write(s)
PY
line=$(grep -n '^    closedir((\*handle)->stream);$' "$tmp/src/dir.cpp" | cut -d: -f1)
[ -n "$line" ] || { echo "analyze: the fault was not planted"; exit 1; }
# found LOG TOOL CHECK: the tool failed, and LOG reports CHECK on the planted line.
found() {
    [ "$rc" -ne 0 ] || { cat "$1"; echo "analyze: $2 passed the planted fault"; exit 1; }
    if grep -E "dir\.cpp:$line:[0-9]+: (warning|error): .*\[$3[],]" "$1" >"$tmp/found"; then
        sed "s|^.*dir\.cpp|analyze ($2, planted fault): dir.cpp|" "$tmp/found" | head -n 1
    else
        cat "$1"; echo "analyze: $2 did not report $3 on the planted line $line"; exit 1
    fi
}
rc=0
# shellcheck disable=SC2086
g++ $flags -fanalyzer -Werror -fno-exceptions -c -o /dev/null "$tmp/src/dir.cpp" >"$tmp/gcc.log" 2>&1 || rc=$?
found "$tmp/gcc.log" -fanalyzer '-Werror=analyzer-use-after-free'
found "$tmp/gcc.log" -fanalyzer '-Werror=analyzer-double-free'
rc=0
# shellcheck disable=SC2086
clang-tidy --quiet --config-file="$top/.clang-tidy" "$tmp/src/dir.cpp" -- $flags >"$tmp/tidy.log" 2>&1 || rc=$?
found "$tmp/tidy.log" clang-tidy 'clang-analyzer-unix\.Malloc'
echo "analyze: no findings; a planted use after free and double close are found by both, by name"
