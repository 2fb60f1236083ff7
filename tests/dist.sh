#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# The source tarball, made from a checkout as git makes its archive:
# - exactly the files `git archive HEAD` packs (an export-ignore honoured),
#   the same bytes each time, whatever repository GIT_DIR, GIT_WORK_TREE or
#   GIT_INDEX_FILE name, and from a hook that git runs in a linked worktree
#   of another repository;
# - uncommitted changes, to a tracked file or staged, refused and named, or
#   with VELDRAN_DIR_DIST_ALLOW_DIRTY HEAD packed without them, named too;
# - a tracked name the build cannot carry refused, named;
# - an unpacked tarball, alone or inside another checkout, refused, saying
#   to make the tarball in a checkout; each within a minute.
# The tracked files are this checkout's, as they stand in the work tree;
# without git the test is skipped.
#   dist.sh SOURCE_DIR WORK_DIR [CMAKE OPTIONS...]
set -eu
src=$1 work=$2
shift 2
fail() { echo "dist: $*"; exit 1; }
command -v git >/dev/null && git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "dist: $src is no git checkout, so its tracked files are unknown; skipped"; exit 77; }
rm -rf "$work"
mkdir -p "$work"
# What git itself would set is the test's to set.
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
files_of() { tar tzf "$1" | sed '/\/$/d; s|^[^/]*/||' | LC_ALL=C sort; }
# dist BUILD_DIR LOG: the dist target, within a minute where timeout(1) is there.
dist() {
    limit=
    command -v timeout >/dev/null && limit="timeout 60"
    $limit cmake --build "$1" --target dist >"$2" 2>&1
}
# said LOG TEXT: LOG says TEXT, however CMake wrapped its lines.
said() { tr -s ' \n' '  ' <"$1" | grep -q -- "$2"; }
commit() { # DIR GIT-COMMIT-ARGUMENTS...
    d=$1
    shift
    git -C "$d" -c user.name=t -c user.email=t@invalid commit -q "$@"
}
# refused LOG WHY: dist failed, said WHY, and left no tarball.
refused() {
    said "$1" "$2" || grep -q -- "$2" "$1" || { cat "$1"; fail "refused without saying '$2'"; }
    for left in "$c"/build/veldran-dir-*.tar.gz; do
        [ ! -e "$left" ] || fail "a tarball was left by a refused dist: $left"
    done
}

c=$work/checkout
mkdir "$c"
git -C "$src" ls-files -z | (cd "$src" && xargs -0 tar cf -) | (cd "$c" && tar xf -)
echo 'bench/plot.gp export-ignore' >>"$c/.gitattributes"
(cd "$c" && git init -q && git add -A) && commit "$c" -m tree
git -C "$c" archive HEAD | tar tf - | sed '/\/$/d' | LC_ALL=C sort >"$work/want"
grep -qx bench/plot.gp "$work/want" && fail "git archive packed an export-ignore file"
cmake -S "$c" -B "$c/build" "$@" -DBUILD_TESTING=OFF -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
dist "$c/build" "$work/log" || { cat "$work/log"; fail "the dist target failed in a checkout"; }
set -- "$c"/build/veldran-dir-*.tar.gz
tarball=$1
cp "$tarball" "$work/first.tar.gz"
files_of "$tarball" >"$work/got"
cmp -s "$work/got" "$work/want" ||
    { diff "$work/got" "$work/want" || [ $? = 1 ]; fail "from a checkout, not git archive's files (< tarball, > git archive)"; }
said "$work/log" "the $(wc -l <"$work/want") files of HEAD" || { cat "$work/log"; fail "the count printed is not the tarball's"; }
dist "$c/build" "$work/log" && cmp -s "$tarball" "$work/first.tar.gz" || fail "a second tarball of the same commit differs"

# Another repository in the environment, and a hook of one, change nothing.
o=$work/other
git init -q "$o"
echo other >"$o/only-in-other"
git -C "$o" add only-in-other && commit "$o" -m other
GIT_DIR=$o/.git GIT_WORK_TREE=$o GIT_INDEX_FILE=$o/.git/index dist "$c/build" "$work/log" ||
    { cat "$work/log"; fail "with GIT_DIR naming another repository, dist failed"; }
cmp -s "$tarball" "$work/first.tar.gz" || fail "with GIT_DIR naming another repository, another tarball"
git -C "$o" worktree add -q "$work/linked"
cat >"$o/.git/hooks/pre-commit" <<EOF
#!/bin/sh
cmake --build "$c/build" --target dist >"$work/hook.log" 2>&1 && cp "$tarball" "$work/hook.tar.gz"
exit 0
EOF
chmod +x "$o/.git/hooks/pre-commit"
echo more >"$work/linked/more"
git -C "$work/linked" add more && commit "$work/linked" -m more
cmp -s "$work/hook.tar.gz" "$work/first.tar.gz" ||
    { cat "$work/hook.log"; fail "from a hook in a linked worktree of another repository, another tarball"; }

# Changes not committed.
echo '// draft' >>"$c/src/dir.cpp"
! dist "$c/build" "$work/log" || fail "with a tracked file changed, dist went ahead"
refused "$work/log" 'changes not committed'
said "$work/log" 'src/dir\.cpp' || { cat "$work/log"; fail "the changed file is not named"; }
VELDRAN_DIR_DIST_ALLOW_DIRTY=1 dist "$c/build" "$work/log" ||
    { cat "$work/log"; fail "asked to pack HEAD without the changes, dist failed"; }
cmp -s "$tarball" "$work/first.tar.gz" || fail "HEAD packed without the changes is not HEAD's tarball"
said "$work/log" 'without these changes' && said "$work/log" 'src/dir\.cpp' ||
    { cat "$work/log"; fail "what was left out is not said"; }
git -C "$c" checkout -q src/dir.cpp
touch "$c/staged.c"
git -C "$c" add staged.c
! dist "$c/build" "$work/log" || fail "with a new file staged, dist went ahead"
refused "$work/log" 'staged\.c'
git -C "$c" rm -q --cached staged.c

# Names the build cannot carry, each named with '?' for what it cannot.
for name in 'semi;colon' 'br[ack]et' "new
line"; do
    : >"$c/$name"
    git -C "$c" add "$name" && commit "$c" -m name
    ! dist "$c/build" "$work/log" || fail "with '$name' tracked, dist went ahead"
    shown=$(printf '%s' "$name" | tr ';[]\n' '????')
    case $name in *"
"*) refused "$work/log" 'a name with a newline' ;;
    *) refused "$work/log" "^ *veldran-dir-[0-9.]*/$shown\$" ;;
    esac
    git -C "$c" reset -q --hard HEAD~1
done

# No checkout: the tarball unpacked, alone and inside another checkout.
for where in "$work/alone" "$o/vendored"; do
    mkdir -p "$where"
    tar xzf "$work/first.tar.gz" -C "$where"
    set -- "$where"/veldran-dir-*
    cmake -S "$1" -B "$1/build" -DBUILD_TESTING=OFF -DVELDRAN_DIR_BUILD_TOOLS=OFF >/dev/null
    ! dist "$1/build" "$work/log" || fail "in $where, an unpacked tarball, dist went ahead"
    said "$work/log" 'no git checkout of its own' && said "$work/log" 'Make the tarball in a git checkout' ||
        { cat "$work/log"; fail "in $where, the refusal does not say why or what to do"; }
done

echo "dist: the $(wc -l <"$work/want") files git archive packs, the same bytes twice, also under another repository's GIT_DIR and from its hook; changes refused or left out, named; odd names and unpacked tarballs refused"
rm -rf "$work"
