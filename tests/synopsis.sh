#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Each synopsis against what it restates: veldran-ls(1)'s SYNOPSIS and the
# README's line against the tool's usage text, and each line of
# veldran_listing(3)'s SYNOPSIS against a declaration of <veldran/dir.hpp>.
#   synopsis.sh COMMAND...    (COMMAND runs the tool)
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
# One spelling: lower case, "DIR..." as "dir ...".
norm() { tr 'A-Z' 'a-z' | sed 's/\([a-z]\)\.\.\./\1 .../g; s/  */ /g; s/^ //; s/ $//'; }

"$@" --help | sed -n '1s/^Usage: //p; 2,/^$/s/^       \(veldran-ls\)/\1/p' | sed '/^$/d' | norm >"${TMPDIR:-/tmp}/usage.$$"
usage=$(cat "${TMPDIR:-/tmp}/usage.$$")
rm -f "${TMPDIR:-/tmp}/usage.$$"
# The mdoc source of the SYNOPSIS, each .Nm starting a form: Op brackets
# its line, Fl puts '-' before each argument but '|', Ar adds nothing.
manual=$(sed -n '/^\.Sh SYNOPSIS/,/^\.Sh DESCRIPTION/p' "$top/man/veldran-ls.1" | sed '1d;$d' | awk '
    /^\.Nm/ { if (line != "") print line; line = "veldran-ls"; next }
    {
        sub(/^\./, "")
        n = split($0, t, " "); out = ""; mode = ""; op = 0
        for (i = 1; i <= n; i++) {
            if (t[i] == "Op") { op = 1; continue }
            if (t[i] == "Fl" || t[i] == "Ar") { mode = t[i]; continue }
            w = t[i]; gsub(/\\-/, "-", w)
            if (mode == "Fl" && w != "|") w = "-" w
            out = out (out == "" ? "" : " ") w
        }
        line = line " " (op ? "[" out "]" : out)
    }
    END { print line }' | norm)
[ "$manual" = "$usage" ] || fail "veldran-ls(1)'s SYNOPSIS is not the usage text:
$manual
-- against --
$usage"
readme=$(sed -n 's/^`\(veldran-ls \[[^`]*\)` prints.*/\1/p' "$top/README.md" | norm)
[ "$readme" = "$(echo "$usage" | head -n 1)" ] || fail "the README's synopsis '$readme' is not the usage text's first line"

# veldran_listing(3): every line of the class in the SYNOPSIS, a comment and
# the final ';' left off, begins a line of the header that goes on with
# nothing, or with a body, a ';', "= delete" or an initialiser list.
sed -n '/^\.Sh SYNOPSIS/,/^\.Ed/p' "$top/man/veldran_listing.3" | sed -n '/^\.Bd/,/^\.Ed/p' | sed '1d;$d' |
    sed 's|  *//.*||; s/;$//; s/^ *//' | awk -v header="$top/include/veldran/dir.hpp" '
    BEGIN { while ((getline l < header) > 0) { sub(/^ */, "", l); lines[++n] = l } }
    $0 != "" {
        found = 0
        for (i = 1; i <= n && !found; i++) {
            if (index(lines[i], $0) != 1) continue
            rest = substr(lines[i], length($0) + 1); sub(/^ */, "", rest)
            found = rest == "" || rest ~ /^[{;=:]/
        }
        if (!found) { print "FAIL: veldran_listing(3) declares \"" $0 "\", which <veldran/dir.hpp> does not"; bad = 1 }
    }
    END { exit bad }' || fails=$((fails + 1))
[ "$fails" -eq 0 ] && echo "synopsis: veldran-ls(1) and the README as the usage text, veldran_listing(3) as the header"
[ "$fails" -eq 0 ]
