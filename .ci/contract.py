#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The symbols file names each function at the release that last changed its
contract, as NEWS.md tells it: a release's section that says "`F` behaves as
in X" (or ", `F` as in X") leads on to X's; the first section on that way
that says nothing of F is the release that changed it.

    contract.py [NEWS SYMBOLS]   fail unless debian/libveldran-dir1.symbols agrees
    contract.py --self-test      fail unless a symbol set lower than that is refused"""
import os
import re
import sys
import tempfile

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def sections(news):
    """{version: text} of NEWS.md's releases, and the newest version."""
    out, newest = {}, None
    for s in re.split(r"^## ", news, flags=re.M)[1:]:
        head, _, body = s.partition("\n")
        version = head.split()[0]
        out[version] = body
        newest = newest or version
    return out, newest


def last_change(news, function):
    found, at = sections(news)
    seen = set()
    while at not in seen:
        seen.add(at)
        m = re.search(r"`" + re.escape(function) + r"`(?: behaves)? as in (\d+\.\d+(?:\.\d+)?)", found[at])
        if not m:
            return at
        to = m.group(1) if m.group(1).count(".") == 2 else m.group(1) + ".0"
        if to not in found:
            sys.exit(f"contract: NEWS.md's {at} says {function} behaves as in {to}, which it has no section for")
        at = to
    sys.exit(f"contract: NEWS.md's sections for {function} lead round in a circle")


def check(news_path, symbols_path):
    news = open(news_path, encoding="utf-8").read()
    wrong = []
    for line in open(symbols_path, encoding="utf-8"):
        m = re.match(r" (\w+)@Base (\S+)$", line.rstrip("\n"))
        if m:
            want = last_change(news, m.group(1))
            if m.group(2) != want:
                wrong.append(f"{m.group(1)} is at {m.group(2)}, but its contract last changed in {want}")
    return wrong


def self_test():
    symbols = open(os.path.join(top, "debian/libveldran-dir1.symbols"), encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as d:
        lowered = re.sub(r"(VELDRAN_DIR_read@Base) \S+", r"\1 1.3.0", symbols)
        path = os.path.join(d, "symbols")
        open(path, "w", encoding="utf-8").write(lowered)
        if not check(os.path.join(top, "NEWS.md"), path):
            sys.exit("contract: VELDRAN_DIR_read lowered to 1.3.0 in a copy of the symbols file, and it passed")
    print("contract: a symbol set below the release that last changed its contract is refused")


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        sys.exit(0)
    news, symbols = sys.argv[1:3] if len(sys.argv) == 3 else (os.path.join(top, "NEWS.md"),
                                                                os.path.join(top, "debian/libveldran-dir1.symbols"))
    wrong = check(news, symbols)
    if wrong:
        sys.exit("contract: " + "; ".join(wrong))
    print("contract: each symbol is at the release that last changed its contract, as NEWS.md tells it")
