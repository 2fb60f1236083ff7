#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# What the manuals say of the code against the code, both ways:
# - veldran-ls(1)'s SYNOPSIS is the usage text's, case kept;
# - each option the tool accepts has an entry in veldran-ls(1)'s options list
#   and a line in the usage text, and each entry is an option it accepts;
# - the messages veldran-ls(1) quotes are the tool's, byte for byte;
# - each line of veldran_listing(3)'s SYNOPSIS declares a member of
#   <veldran/dir.hpp>'s veldran::listing, and each public member there has
#   its line.
#   synopsis.sh TOP COMMAND...    (COMMAND runs the tool; TOP holds man/,
#                                  include/ and tools/ as the tree does)
set -eu
top=$1
shift
# shellcheck disable=SC2086 # one word per word of the launcher
[ -z "${VELDRAN_DIR_TEST_LAUNCHER:-}" ] || set -- $VELDRAN_DIR_TEST_LAUNCHER "$@"
case ${1##*/} in qemu-*) emulated=1 ;; *) emulated=0 ;; esac
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
page=$top/man/veldran-ls.1
# One spelling of an argument that repeats: "DIR..." as "DIR ...".
norm() { sed 's/\([A-Za-z]\)\.\.\./\1 .../g; s/  */ /g; s/^ //; s/ $//'; }

"$@" --help >"$tmp/help"
sed -n '1s/^Usage: //p; 2,/^$/s/^       \(veldran-ls\)/\1/p' "$tmp/help" | sed '/^$/d' | norm >"$tmp/usage"
# The mdoc source of the SYNOPSIS, each .Nm starting a form: Op brackets its
# line, Fl puts '-' before each argument but '|', Ar writes its argument in
# capitals, as a usage text names what the user supplies.
sed -n '/^\.Sh SYNOPSIS/,/^\.Sh DESCRIPTION/p' "$page" | sed '1d;$d' | awk '
    /^\.Nm/ { if (line != "") print line; line = "veldran-ls"; next }
    {
        sub(/^\./, "")
        n = split($0, t, " "); out = ""; mode = ""; op = 0
        for (i = 1; i <= n; i++) {
            if (t[i] == "Op") { op = 1; continue }
            if (t[i] == "Fl" || t[i] == "Ar") { mode = t[i]; continue }
            w = t[i]; gsub(/\\-/, "-", w)
            if (mode == "Fl" && w != "|") w = "-" w
            if (mode == "Ar" && w != "...") w = toupper(w)
            out = out (out == "" ? "" : " ") w
        }
        line = line " " (op ? "[" out "]" : out)
    }
    END { print line }' | norm >"$tmp/manual"
cmp -s "$tmp/manual" "$tmp/usage" || fail "veldran-ls(1)'s SYNOPSIS is not the usage text:
$(cat "$tmp/manual")
-- against --
$(cat "$tmp/usage")"

# The options: the manual's entries, the usage text's lines, and what the
# tool accepts (exit status other than 2), tried for every letter and digit
# (natively; under an emulator, which takes long to start each, for the
# options named) and every long option the tool's source spells.
sed -n '/^\.Sh DESCRIPTION/,/^\.Sh /p' "$page" | sed -n 's/^\.It Fl \(.*\)/-\1/p' | sed 's/\\-/-/g' |
    LC_ALL=C sort >"$tmp/entries"
sed -n 's/^  \(-[-a-z0-9]*\)  .*/\1/p' "$tmp/help" | LC_ALL=C sort >"$tmp/lines"
grep -v -x -e -- "$tmp/entries" | cmp -s - "$tmp/lines" ||
    fail "the usage text's options ($(tr '\n' ' ' <"$tmp/lines")) are not veldran-ls(1)'s entries but -- ($(tr '\n' ' ' <"$tmp/entries"))"
mkdir "$tmp/empty"
if [ "$emulated" = 1 ]; then
    sed -n 's/^-\([^-]\)$/\1/p' "$tmp/entries" >"$tmp/short"
else
    printf '%s\n' 0 1 2 3 4 5 6 7 8 9 a b c d e f g h i j k l m n o p q r s t u v w x y z \
        A B C D E F G H I J K L M N O P Q R S T U V W X Y Z >"$tmp/short"
fi
{
    sed 's/^/-/' "$tmp/short"
    echo --
    grep -o '{"[a-z][-a-z]*", *[a-z]*_argument' "$top/tools/veldran-ls.cpp" | sed 's/^{"\([^"]*\)".*/--\1/'
    grep -e '^--' "$tmp/entries" "$tmp/lines" | cut -d: -f2
} | LC_ALL=C sort -u >"$tmp/tried"
: >"$tmp/accepted"
while read -r opt; do
    rc=0
    "$@" "$opt" "$tmp/empty" >/dev/null 2>&1 || rc=$?
    [ "$rc" -eq 2 ] || echo "$opt" >>"$tmp/accepted"
done <"$tmp/tried"
cmp -s "$tmp/accepted" "$tmp/entries" ||
    fail "the tool accepts $(tr '\n' ' ' <"$tmp/accepted")but veldran-ls(1) has entries for $(tr '\n' ' ' <"$tmp/entries")"

# The quoted messages, each a .Dl line, "Ar x" standing for what the run gives.
sed -n 's/^\.Dl //p' "$page" | sed 's/\\(aq/'"'"'/g; s/\\-/-/g; s/ Ns Ar \([a-z]*\) Ns /<\1>/g' >"$tmp/quoted"
for run in "--help=x|" "-z|z" "--zz|zz"; do
    arg=${run%|*} value=${run#*|}
    "$@" "$arg" 2>&1 >/dev/null | head -n 1 >"$tmp/said"
    said=$(cat "$tmp/said")
    found=no
    while IFS= read -r q; do
        want=$(printf '%s\n' "$q" | sed "s/<[a-z]*>/$value/")
        [ "$want" = "$said" ] && found=yes
    done <"$tmp/quoted"
    [ $found = yes ] || fail "veldran-ls(1) does not quote the tool's message for $arg: $said"
done

# veldran_listing(3): every line of the class in the SYNOPSIS, a comment and
# the final ';' left off, begins a line of the header that goes on with
# nothing, or with a body, a ';', "= delete" or an initialiser list.
sed -n '/^\.Sh SYNOPSIS/,/^\.Ed/p' "$top/man/veldran_listing.3" | sed -n '/^\.Bd/,/^\.Ed/p' | sed '1d;$d' |
    sed 's|  *//.*||; s/;$//; s/^ *//' | sed -n '/^class listing {/,/^};/p' | sed '1d;$d' |
    grep -v -e '^public:$' -e '^$' >"$tmp/synopsis"
awk -v header="$top/include/veldran/dir.hpp" '
    BEGIN { while ((getline l < header) > 0) { sub(/^ */, "", l); lines[++n] = l } }
    {
        found = 0
        for (i = 1; i <= n && !found; i++) {
            if (index(lines[i], $0) != 1) continue
            rest = substr(lines[i], length($0) + 1); sub(/^ */, "", rest)
            found = rest == "" || rest ~ /^[{;=:]/
        }
        if (!found) { print "FAIL: veldran_listing(3) declares \"" $0 "\", which <veldran/dir.hpp> does not"; bad = 1 }
    }
    END { exit bad }' "$tmp/synopsis" || fails=$((fails + 1))
# The header's public members of the class itself (not of the classes inside
# it), each as declared up to its body, initialiser list or ';'; a deleted
# one is no member a caller can use.
awk '
    /^ *class listing \{/ && depth == 0 { inside = 1; depth = 1; public = 0; next }
    !inside { next }
    {
        line = $0; sub(/^ */, "", line)
        at = depth
        depth += gsub(/\{/, "{", line) - gsub(/\}/, "}", line)
        if (depth == 0) { inside = 0; next }
        if (at != 1) next
        if (line ~ /^public:/) { public = 1; next }
        if (line ~ /^(private|protected):/) { public = 0; next }
        if (!public || line ~ /^(\/\/|#|\{|\}|:)/ || line == "" || line ~ /= delete;/) next
        sub(/ *(\{.*|;.*| : .*)$/, "", line)
        print line
    }' "$top/include/veldran/dir.hpp" | LC_ALL=C sort -u >"$tmp/members"
LC_ALL=C sort -u "$tmp/synopsis" | comm -23 "$tmp/members" - >"$tmp/unlisted"
[ ! -s "$tmp/unlisted" ] || fail "veldran_listing(3)'s SYNOPSIS has no line for $(cat "$tmp/unlisted")"

[ "$fails" -eq 0 ] &&
    echo "synopsis: veldran-ls(1) as the usage text, its options and messages as the tool's; veldran_listing(3) as the header, both ways"
[ "$fails" -eq 0 ]
