# SPDX-License-Identifier: BSD-2-Clause
# Sourced by the CI scripts: the checkout's top directory, a scratch
# directory removed on exit, and the ways a script copies the tree.
top=$(cd "$(dirname "$0")/.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# copy_tree DEST: the tracked files as they stand in the work tree, changes
# not yet committed included, so that a copy tests what is being tested.
copy_tree() {
    mkdir -p "$1"
    (cd "$top" && git ls-files -z --cached | xargs -0 cp -P --parents -t "$1")
}

# project_version TREE: the version its header holds, MAJOR.MINOR.PATCH.
project_version() {
    sed -n 's/^#define VELDRAN_DIR_VERSION_[A-Z]* \([0-9]*\)$/\1/p' "$1/include/veldran/version.h" | paste -sd. -
}
# set_version TREE X.Y.Z: that version written into its header.
set_version() {
    echo "$2" | {
        IFS=. read -r major minor patch
        sed -i -e "s/^\(#define VELDRAN_DIR_VERSION_MAJOR\) .*/\1 $major/" \
            -e "s/^\(#define VELDRAN_DIR_VERSION_MINOR\) .*/\1 $minor/" \
            -e "s/^\(#define VELDRAN_DIR_VERSION_PATCH\) .*/\1 $patch/" "$1/include/veldran/version.h"
    }
}

# checkout_of_tree DEST: that copy as a checkout of its own, one commit of
# everything in it, for the steps that need git's view of a tree no other
# step writes into.
checkout_of_tree() {
    copy_tree "$1"
    (cd "$1" && git init -q && git add -A && git -c user.name=ci -c user.email=ci@invalid commit -q -m tree)
}
