#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""debian/changelog from NEWS.md, so that the release notes are written once.

    changelog.py           write debian/changelog
    changelog.py --check   fail unless debian/changelog is what NEWS.md gives
                           and its newest version is the project's

Each "## VERSION (YYYY-MM-DD)" section of NEWS.md becomes one entry, its
paragraphs and bullets the entry's items; the maintainer comes from
debian/control."""
import datetime
import os
import re
import sys
import textwrap

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def read(name):
    with open(os.path.join(top, name), encoding="utf-8") as f:
        return f.read()


def items(body):
    """The section's blocks as (depth, text): a paragraph or bullet is depth 0,
    a nested bullet depth 1."""
    out = []
    for line in body.strip("\n").split("\n"):
        m = re.match(r"( *)- (.*)", line)
        if m:
            out.append([len(m.group(1)) // 2, m.group(2)])
        elif not line.strip():
            out.append(None)
        elif out and out[-1] is not None:
            out[-1][1] += " " + line.strip()
        else:
            out.append([0, line.strip()])
    return [i for i in out if i is not None]


def entry(version, date, later, body, maintainer):
    lines = [f"veldran-dir ({version}) unstable; urgency=medium", ""]
    for depth, text in items(body):
        lead = "  " + "  " * depth + ("* " if depth == 0 else "- ")
        lines += textwrap.wrap(text, 78, initial_indent=lead, subsequent_indent=" " * len(lead),
                               break_on_hyphens=False, break_long_words=False)
    # Releases of one day are stamped an hour apart, each newer one later.
    when = datetime.datetime.strptime(date, "%Y-%m-%d").replace(tzinfo=datetime.timezone.utc)
    when += datetime.timedelta(hours=later)
    lines += ["", f" -- {maintainer}  {when.strftime('%a, %d %b %Y %H:%M:%S %z')}", ""]
    return "\n".join(lines)


news = read("NEWS.md")
maintainer = re.search(r"^Maintainer: (.*)$", read("debian/control"), re.M).group(1)
sections = re.split(r"^## ", news, flags=re.M)[1:]
entries = []
same_day = {}
for s in reversed(sections):  # oldest first
    head, _, body = s.partition("\n")
    m = re.fullmatch(r"(\S+) \((\d{4}-\d\d-\d\d)\)", head.strip())
    if not m:
        sys.exit(f"changelog.py: NEWS.md: a heading without a version and date: ## {head}")
    later = same_day.get(m.group(2), 0)
    same_day[m.group(2)] = later + 1
    entries.insert(0, entry(m.group(1), m.group(2), later, body, maintainer))
text = "\n".join(entries)

if sys.argv[1:] == ["--check"]:
    parts = re.findall(r"^#define VELDRAN_DIR_VERSION_(?:MAJOR|MINOR|PATCH) (\d+)$",
                       read("include/veldran/version.h"), re.M)
    version = ".".join(parts)
    if not text.startswith(f"veldran-dir ({version})"):
        sys.exit(f"changelog.py: NEWS.md's newest release is not {version}, the project's version")
    if read("debian/changelog") != text:
        sys.exit("changelog.py: debian/changelog is not what NEWS.md gives; run .ci/changelog.py")
    print(f"changelog: debian/changelog is NEWS.md's, newest {version}")
elif not sys.argv[1:]:
    with open(os.path.join(top, "debian/changelog"), "w", encoding="utf-8") as f:
        f.write(text)
else:
    sys.exit(__doc__)
