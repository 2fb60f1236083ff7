#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Every check decides its own verdict: in the shell scripts named (those of
tests/, .ci/ and bench/run by default), a `check WHAT COMMAND...` whose
command a `&&`, `||`, `;` or `|` cuts short is refused, since what follows
that runs outside the check, and a wrong result there still prints "ok"; so
is a check that hides its command's errors (`2>/dev/null`), and any status
thrown away whole (`|| true`, `|| :`), which takes a tool's failure for a
pass: a status that may be non-zero is said, as `|| [ $? = 1 ]` says grep's
"no match" and diff's "they differ" and nothing else.

    verdicts.py [SCRIPT...]     fail, naming each such line
    verdicts.py --self-test     fail unless each such line of a fixture is refused"""
import glob
import os
import re
import shlex
import sys
import tempfile

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def commands(text):
    """Each logical line (continuations joined) with its first line's number."""
    out, start, buf = [], None, ""
    for i, line in enumerate(text.split("\n"), 1):
        if start is None:
            start = i
        if line.endswith("\\"):
            buf += line[:-1] + " "
            continue
        out.append((start, buf + line))
        start, buf = None, ""
    return out


def uncommented(line):
    """The line without a comment that starts it or follows a blank."""
    return re.sub(r"(^|\s)#.*$", "", line)


def cut_short(path):
    found = []
    for n, line in commands(open(path, encoding="utf-8").read()):
        code = uncommented(line)
        if re.search(r"\|\|\s*(true|:)\s*($|[;)}&|])", code):
            found.append(f"{os.path.relpath(path, top)}:{n}: {line.strip()}")
            continue
        if not line.lstrip().startswith("check "):
            continue
        if "2>/dev/null" in code:
            found.append(f"{os.path.relpath(path, top)}:{n}: {line.strip()}")
            continue
        lexer = shlex.shlex(line.strip(), posix=True, punctuation_chars=";&|")
        lexer.whitespace_split = True
        lexer.commenters = "#"
        try:
            tokens = list(lexer)
        except ValueError:  # a quote that a later line closes: a here-document's line, say
            continue
        if any(t in ("&&", "||", ";", "|", "&") for t in tokens):
            found.append(f"{os.path.relpath(path, top)}:{n}: {line.strip()}")
    return found


def self_test():
    with tempfile.NamedTemporaryFile("w", suffix=".sh", delete=False) as f:
        f.write('check "fine" test "$a" = "b && c"\n'
                'check "cut" test $rc -eq 0 && cmp -s a b\n'
                'check "also cut" \\\n    test -s x || true\n'
                'check "piped" grep -c x file | wc -l\n'
                'if :; then\n'
                '    check "indented" test -s x; echo\n'
                'fi\n'
                'grep -q x file || true\n'
                '{ diff a b || :; exit 1; }\n'
                'grep -q x file || [ $? = 1 ]  # || true in a comment\n'
                'check "quiet" test "$(tool 2>/dev/null)" = x\n'
                'tool 2>/dev/null || echo "said, outside a check"\n')
    try:
        got = [l.split(":")[1] for l in cut_short(f.name)]
    finally:
        os.unlink(f.name)
    if got != ["2", "3", "5", "7", "9", "10", "12"]:
        sys.exit(f"verdicts: the rule refused lines {got} of its fixture, not 2, 3, 5, 7, 9, 10 and 12")
    print("verdicts: the rule refuses a check cut short by &&, ||, | or ;, indented or not, and not one "
          "that quotes them; a status thrown away whole; a check that hides its command's errors")


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        self_test()
        sys.exit(0)
    paths = sys.argv[1:] or sorted(set(
        glob.glob(os.path.join(top, "tests", "**", "*.sh"), recursive=True) +
        glob.glob(os.path.join(top, ".ci", "*.sh")) + [os.path.join(top, ".ci", "run"), os.path.join(top, "bench", "run")]))
    bad = [l for p in paths for l in cut_short(p)]
    if bad:
        sys.exit("verdicts: a check that its command does not end:\n" + "\n".join(bad))
    print(f"verdicts: every check of {len(paths)} scripts decides its own verdict")
