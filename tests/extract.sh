#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The code of a documented example, as a reader would copy it; the one
# extractor that the tests and CI use.
#   extract.sh README.md LANG N       the Nth block fenced as ```LANG (from 1)
#   extract.sh README.md LANG 'TEXT'  the first such block after a line that starts with TEXT
#   extract.sh README.md LANG         how many such blocks there are
#   extract.sh PAGE.3 [N]             the manual page's Nth (first) literal display
#                                     that is a program (#include ...), escapes undone
[ $# -ge 1 ] || { echo "usage: extract.sh FILE [LANG [N|TEXT]]" >&2; exit 2; }
case $1 in
*.[0-9])
    awk -v want="${2:-1}" '
         /^\.Bd -literal/ { getline; if ($0 ~ /^#include/ && ++n == want) { on = 1 } else next }
         on && /^\.Ed$/ { exit }
         on { gsub(/\\e/, "\\"); print }' "$1" ;;
*)
    awk -v lang="$2" -v want="${3:-}" '
        BEGIN { count = want == "" }
        want != "" && want !~ /^[0-9]+$/ && index($0, want) == 1 { after = 1 }
        $0 == "```" lang { n++; if (!count && (want == n || after)) on = 1; next }
        /^```/ { if (on) exit; next }
        on { print }
        END { if (count) print n + 0 }' "$1" ;;
esac
