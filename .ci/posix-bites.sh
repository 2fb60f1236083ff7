#!/bin/sh
# SPDX-License-Identifier: BSD-2-Clause
# Shows that a strict build still refuses what POSIX does not promise:
# src/dir.cpp, changed in a throwaway copy to call a glibc extension,
# compiles as the compiler takes it by default, but not by BUILD_DIR's own
# compile line (the posix or the musl preset's, as its Ninja build runs it),
# run on the copy in a scratch directory.
#   posix-bites.sh BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
b=$(cd "$1" && pwd)
name=${b##*/}
copy_tree "$tmp/copy"
# strchrnul is a GNU extension that musl offers too, both only on request.
sed -i 's|^    errno = 0;$|    errno = 0;\n    (void)strchrnul(path, 0);|' "$tmp/copy/src/dir.cpp"
grep -q strchrnul "$tmp/copy/src/dir.cpp"
c++ -std=c++17 -fsyntax-only -I"$tmp/copy/include" "$tmp/copy/src/dir.cpp"
echo "posix (changed copy): the compiler as it stands takes the extension"
obj=CMakeFiles/veldran_dir_static.dir/src/dir.cpp.o
line=$(ninja -C "$b" -t commands "$obj" | tail -n 1)
case $line in
*" -c $top/src/dir.cpp") ;;
*) echo "posix: $name's last command for $obj does not compile $top/src/dir.cpp: $line"; exit 1 ;;
esac
# The copy's source and headers where the tree's were; the object and its
# dependency file in the scratch directory.
changed=$(printf '%s\n' "$line" | sed "s|$top/|$tmp/copy/|g")
mkdir -p "$tmp/o/${obj%/*}"
if (cd "$tmp/o" && eval "$changed") >"$tmp/$name.log" 2>&1; then
    echo "posix: the $name build's compile line passed a glibc extension"; exit 1
fi
grep -m1 "strchrnul" "$tmp/$name.log" | sed "s|^|posix ($name, changed copy): |"
echo "posix: the $name build fails on a glibc extension, as it must"
