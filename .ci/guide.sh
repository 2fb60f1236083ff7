#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Every path and every capitalised name that GUIDE gives in backticks is
# there: a path in the tree (but the system's own, absolute, and what a
# command makes: build/, corpus/, a name with a placeholder in capitals), a
# name in a tracked file other than GUIDE and this one.  Then a copy of
# GUIDE that names what is not there must fail.
#   guide.sh [GUIDE]    (CONTRIBUTING.md)
set -eu
. "$(dirname "$0")/lib.sh"
guide=${1:-$top/CONTRIBUTING.md}
check_guide() { # GUIDE: the names it gives that are not there, one a line
    grep -o '`[^`]*`' "$1" | tr -d '`' | sort -u | while IFS= read -r t; do
        case $t in
        *' '* | /* | build/* | corpus/* | *[A-Z][A-Z][A-Z]*.* | *.[A-Z]*) continue ;;
        */* | *.[a-z]* | .*)
            [ -e "$top/${t%/}" ] || echo "$t" ;;
        \$[A-Z]* | [A-Z]*_*)
            name=${t#\$}
            (cd "$top" && git ls-files -z | xargs -0 grep -l -w -F -- "$name" | grep -v -x -F -e "${1##*/}" -e .ci/guide.sh |
                grep -q .) || echo "$t" ;;
        esac
    done
}
missing=$(check_guide "$guide")
[ -z "$missing" ] || { echo "guide: ${guide##*/} names what is not there:"; echo "$missing"; exit 1; }
sed 's/`THROWING_FORMS`/`THROWING_FORM`/; s/`tests\/fuse_fs\.c`/`tests\/fuse-fs.c`/' "$guide" >"$tmp/${guide##*/}"
bad=$(check_guide "$tmp/${guide##*/}")
[ "$(echo "$bad" | tr '\n' ' ')" = "THROWING_FORM tests/fuse-fs.c " ] ||
    { echo "guide: a copy naming THROWING_FORM and tests/fuse-fs.c gave: $bad"; exit 1; }
echo "guide: every path and name ${guide##*/} gives is there; a copy with two that are not fails on both"

# Every script of .ci/ and bench/ that has a #! line is executable, and each
# command that a sh block of GUIDE starts with a path of the tree is such a
# script.
unrunnable=$(cd "$top" && git ls-files .ci bench | while IFS= read -r f; do
    [ "$(head -c 2 "$f")" != '#!' ] || [ -x "$f" ] || echo "$f"
done)
for c in $(awk '/^```sh/ { b = 1; next } /^```/ { b = 0 } b && $1 ~ /\// { print $1 }' "$guide" | sort -u); do
    [ -f "$top/$c" ] || continue # what a build makes
    [ "$(head -c 2 "$top/$c")" = '#!' ] && [ -x "$top/$c" ] || unrunnable="$unrunnable $c"
done
[ -z "$unrunnable" ] || { echo "guide: scripts that cannot be run as ${guide##*/} says:" $unrunnable; exit 1; }
echo "guide: every script it says to run, and every script of .ci/ and bench/, runs by its #! line"
