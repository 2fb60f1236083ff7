#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The sweep of slips: every slip of a fixed catalogue made in a file, one at
a time, in a scratch copy of the tree built as CI builds it (warnings are
errors); each that compiles is run against the suite (the tests that killed
earlier slips first, then its fastest labels, stopping at the first
failure), what passes also under memcheck (.ci/valgrind.sh), and is killed
by a test, listed in .ci/mutants.equivalent with the reason that no test can
tell it apart, or survives.  Exits non-zero when one survives.

    mutants.py [FILE[:LINE,...]...]
                             (default: the library, its headers and the tool;
                             with LINEs, the slips of those lines alone)
    mutants.py --list FILE   print the slips of FILE, one a line, and make none

The catalogue, each on code outside comments and literals:
  - a relational or equality operator swapped with each neighbour
    (< with <= and >, == with !=, ...), && with ||, a ! dropped;
  - an integer constant made one more, one less and 0; a "+ 1" or "- 1"
    dropped;
  - a statement that is a call, an assignment or a return of a value left
    out;
  - an if's condition made true, and false;
  - two neighbouring arguments of a call swapped.
A line in .ci/mutants.equivalent is FILE, the line as it stands (stripped,
and where the file holds it more than once, followed by " [K of N]"), the
slip as printed and the reason, separated by tabs."""
import os
import re
import shutil
import subprocess
import sys
import time

top = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
DEFAULT = ["src/dir.cpp", "include/veldran/dir.h", "include/veldran/dir.hpp", "tools/veldran-ls.cpp"]
EQUIVALENT = os.path.join(top, ".ci", "mutants.equivalent")
JOBS = os.environ.get("CTEST_PARALLEL_LEVEL") or str(len(os.sched_getaffinity(0)))
NEIGHBOURS = {"<": ["<=", ">"], "<=": ["<", ">="], ">": [">=", "<"], ">=": [">", "<="],
              "==": ["!="], "!=": ["=="], "&&": ["||"], "||": ["&&"]}


def masked(lines):
    """Each line with comments, string and character literals and
    preprocessor lines blanked, so that slips touch code alone."""
    out, in_block = [], False
    for line in lines:
        m, i = [], 0
        if not in_block and line.lstrip().startswith("#"):
            out.append(" " * len(line))
            continue
        while i < len(line):
            if in_block:
                end = line.find("*/", i)
                if end < 0:
                    m.append(" " * (len(line) - i))
                    i = len(line)
                else:
                    m.append(" " * (end + 2 - i))
                    i = end + 2
                    in_block = False
            elif line.startswith("/*", i):
                in_block = True
            elif line.startswith("//", i):
                m.append(" " * (len(line) - i))
                i = len(line)
            elif line[i] in "\"'":
                q, j = line[i], i + 1
                while j < len(line) and line[j] != q:
                    j += 2 if line[j] == "\\" else 1
                m.append(" " * (min(j, len(line) - 1) + 1 - i))
                i = j + 1
            else:
                m.append(line[i])
                i += 1
        out.append("".join(m)[:len(line)])
    return out


def matching(text, open_at):
    """The index of the parenthesis that closes the one at open_at, or -1."""
    depth = 0
    for i in range(open_at, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return i
    return -1


def arguments(text, open_at, close_at):
    """The spans of the top-level arguments between two parentheses."""
    spans, depth, start = [], 0, open_at + 1
    for i in range(open_at + 1, close_at):
        c = text[i]
        if c in "([{<":
            depth += c != "<" or text[i - 1] not in " "
        elif c in ")]}>" and depth > 0 and (c != ">" or text[i - 1] not in " -"):
            depth -= 1
        elif c == "," and depth == 0:
            spans.append((start, i))
            start = i + 1
    spans.append((start, close_at))
    return [(a, b) for a, b in spans if text[a:b].strip()]


def slips(lines):
    """(line index, what, new line) for every slip of the catalogue."""
    code = masked(lines)
    out = []
    for n, (line, m) in enumerate(zip(lines, code)):
        def at(start, end, new, what):
            out.append((n, what, line[:start] + new + line[end:]))
        for x in re.finditer(r"(?<= )(<=|>=|==|!=|&&|\|\||<|>)(?= )", m):
            for other in NEIGHBOURS[x.group(1)]:
                at(x.start(), x.end(), other, f"'{x.group(1)}' as '{other}'")
        for x in re.finditer(r"!(?!=)", m):
            at(x.start(), x.end(), "", "'!' dropped")
        for x in re.finditer(r"(?<![\w.])(\d+)(?![\w.])", m):
            v = int(x.group(1))
            for new in sorted({v + 1, v - 1, 0} - {v} - ({-1} if v == 0 else set())):
                at(x.start(), x.end(), str(new), f"{v} as {new}")
        for x in re.finditer(r" ([-+]) 1(?![\w.])", m):
            at(x.start(), x.end(), "", f"'{x.group(1)} 1' dropped")
        s = m.strip()
        if s.endswith(";") and not s.startswith(("return;", "break", "continue", "case ", "default")) and (
                re.match(r"return \S", s) or re.match(r"[\w:.\->\[\]*()]+\s*\(.*\);$", s) or
                re.match(r"[\w:.\->\[\]*]+\s*[-+*/|&]?=[^=].*;$", s) or re.match(r"(\+\+|--)?[\w.\->]+(\+\+|--)?;$", s)):
            what = "the return left out" if s.startswith("return") else "the statement left out"
            out.append((n, what, ""))
        for x in re.finditer(r"\bif \(", m):
            close = matching(m, x.end() - 1)
            if close > 0:
                for value in ("true", "false"):
                    at(x.end(), close, value, f"the if's condition as {value}")
        for x in re.finditer(r"\b[A-Za-z_]\w*(?:::\w+)*\(", m):
            if m[x.start():x.end() - 1] in ("if", "for", "while", "switch", "return", "sizeof", "defined"):
                continue
            close = matching(m, x.end() - 1)
            if close < 0:
                continue
            spans = arguments(m, x.end() - 1, close)
            for (a1, b1), (a2, b2) in zip(spans, spans[1:]):
                first, second = line[a1:b1].strip(), line[a2:b2].strip()
                if first == second:
                    continue
                new = line[:a1] + line[a1:b1].replace(first, second, 1) + "," + \
                    line[a2:b2].replace(second, first, 1) + line[b2:]
                out.append((n, f"arguments '{first}' and '{second}' swapped", new))
    return out


def line_key(lines, n):
    """How .ci/mutants.equivalent names line n: its text, and which of the
    lines of that text it is where there are several."""
    text = lines[n].strip()
    same = [i for i, line in enumerate(lines) if line.strip() == text]
    return text if len(same) == 1 else f"{text} [{same.index(n) + 1} of {len(same)}]"


def equivalents():
    """{(file, line, what): reason} of .ci/mutants.equivalent."""
    out = {}
    if os.path.exists(EQUIVALENT):
        for number, row in enumerate(open(EQUIVALENT, encoding="utf-8"), 1):
            if not row.strip() or row.startswith("#"):
                continue
            fields = row.rstrip("\n").split("\t")
            if len(fields) != 4 or not fields[3].strip():
                sys.exit(f"mutants: .ci/mutants.equivalent:{number}: not FILE, LINE, SLIP and a reason, tab-separated")
            out[tuple(fields[:3])] = fields[3]
    return out


def run(cmd, **kw):
    return subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)


def prepare(scratch):
    """A scratch copy of the tracked files, built with the suite's settings."""
    src, build = os.path.join(scratch, "src"), os.path.join(scratch, "build")
    shutil.rmtree(scratch, ignore_errors=True)
    os.makedirs(src)
    files = run(["git", "-C", top, "ls-files", "-z"]).stdout.split("\0")
    for f in filter(None, files):
        os.makedirs(os.path.join(src, os.path.dirname(f)), exist_ok=True)
        shutil.copy2(os.path.join(top, f), os.path.join(src, f), follow_symlinks=False)
    # A slip in the library leaves its ABI as it is: what links the shared
    # library need not be linked again for it.  Warnings are errors, as in
    # CI's builds: a slip that a warning names is caught there.
    options = ["-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug", "-DCMAKE_C_FLAGS_DEBUG=-g0", "-DCMAKE_CXX_FLAGS_DEBUG=-g0",
               "-DBUILD_TESTING=ON", "-DCMAKE_LINK_DEPENDS_NO_SHARED=ON", "-DVELDRAN_DIR_WERROR=ON"]
    if shutil.which("ccache"):
        options += ["-DCMAKE_C_COMPILER_LAUNCHER=ccache", "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"]
    r = run(["cmake", "-S", src, "-B", build] + options)
    if r.returncode != 0:
        sys.exit(r.stdout + "mutants: the scratch copy does not configure")
    r = run(["cmake", "--build", build])
    if r.returncode != 0:
        sys.exit(r.stdout + "mutants: the scratch copy does not build")
    r = run(["ctest", "--test-dir", build, "-LE", "consume|soak", "-j", JOBS, "--timeout", "60"])
    if r.returncode != 0:
        sys.exit(r.stdout + "mutants: the suite fails on the scratch copy as it stands")
    # The tests that take a second or more run after the others: ctest waits
    # for what runs when a test fails, and a slow one would hold up each kill.
    slow = sorted(m.group(1) for m in re.finditer(r"Test +#\d+: (\S+) \.+.*Passed +([\d.]+) sec", r.stdout)
                  if float(m.group(2)) >= 1)
    return src, build, slow


def killer_numbers(build, killers):
    """The numbers ctest gives the named tests now: a slip may change what
    a test program lists, and with it every later number."""
    listed = run(["ctest", "--test-dir", build, "-N"]).stdout
    number = {m.group(2): m.group(1) for m in re.finditer(r"Test +#(\d+): (\S+)", listed)}
    return [number[k] for k in killers if k in number]


def first_failure(output):
    """The first test that failed; ctest failing without one is ctest's own
    failure, which kills nothing: the sweep stops."""
    m = re.search(r"The following tests FAILED:\n\s*\d+ - (\S+)", output)
    if not m:
        sys.exit(output + "mutants: ctest failed, but no test did")
    return m.group(1)


def sweep(path, only, src, build, slow, known):
    lines = open(os.path.join(src, path), encoding="utf-8").read().split("\n")
    made = compiled = killed = equivalent = 0
    survivors, killers = [], []
    for n, what, new in slips(lines):
        if only is not None and n + 1 not in only:
            continue
        made += 1
        mutated = lines[:n] + [new] + lines[n + 1:]
        with open(os.path.join(src, path), "w", encoding="utf-8") as f:
            f.write("\n".join(mutated))
        where = f"{path}:{n + 1}: {what}"
        begun = time.time()
        if run(["cmake", "--build", build]).returncode != 0:
            print(f"{where}: does not compile", flush=True)
            continue
        compiled += 1
        verdict = None
        # The tests that killed earlier slips first, the most recent first:
        # most slips of a file fall to the same few.  Then the fastest
        # labels; the first failure ends the mutant's run.
        stages = [["-I", "0,0,0," + ",".join(numbers)] for numbers in [killer_numbers(build, killers)] if numbers]
        held = "^(" + "|".join(re.escape(t) for t in slow) + ")$" if slow else None
        stages += [["-L", "unit|fault"] + (["-E", held] if held else [])]
        stages += [["-L", "unit|fault", "-R", held]] if held else []
        stages += [["-L", "load"]]
        for stage in stages:
            r = run(["ctest", "--test-dir", build] + stage + ["-LE", "consume|soak", "--stop-on-failure",
                     "-j", JOBS, "--timeout", "30"])
            if r.returncode != 0:
                verdict = first_failure(r.stdout)
                break
        key = (path, line_key(lines, n), what)
        # What the suite lets pass, memcheck may not (an uninitialised read
        # that happens to find zeros): the valgrind step's script, on the
        # survivors alone, since it takes a while.
        if not verdict and key not in known and shutil.which("valgrind"):
            r = run(["sh", os.path.join(src, ".ci", "valgrind.sh"), build])
            if r.returncode != 0:
                m = re.search(r"^valgrind: (\S+?):? ?(?:failed)?$", r.stdout, re.M)
                verdict = f"valgrind.sh ({m.group(1) if m else 'memcheck'})"
        if verdict:
            killed += 1
            if verdict in killers:
                killers.remove(verdict)
            killers.insert(0, verdict)
            print(f"{where}: killed by {verdict} ({time.time() - begun:.0f} s)", flush=True)
        elif key in known:
            equivalent += 1
            print(f"{where}: equivalent: {known[key]}", flush=True)
        else:
            survivors.append(where)
            print(f"{where}: SURVIVED ({lines[n].strip()})", flush=True)
    with open(os.path.join(src, path), "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    return made, compiled, killed, equivalent, survivors


def main():
    args = sys.argv[1:]
    if args[:1] == ["--list"] and len(args) == 2:
        for n, what, new in slips(open(os.path.join(top, args[1]), encoding="utf-8").read().split("\n")):
            print(f"{args[1]}:{n + 1}: {what}: {new.strip()}")
        return
    # FILE, or FILE:LINE[,LINE...] for the slips of those lines alone.
    files, only = [], {}
    for arg in args or DEFAULT:
        f, _, at = arg.partition(":")
        if not os.path.isfile(os.path.join(top, f)):
            sys.exit(f"mutants: no file {f} in the tree")
        if at and not re.fullmatch(r"[1-9][0-9]*(,[1-9][0-9]*)*", at):
            sys.exit(f"mutants: {arg}: not FILE:LINE[,LINE...]")
        if f not in files:
            files.append(f)
        if at and only.get(f, set()) is not None:
            only.setdefault(f, set()).update(int(x) for x in at.split(","))
        elif not at:
            only[f] = None
    known = equivalents()
    started = time.time()
    summary, survivors = [], []
    for f in files:
        # A scratch copy for each file, so that sweeps of several files may
        # run side by side.
        src, build, slow = prepare(os.path.join(top, "build", "mutants", f.replace("/", "_")))
        made, compiled, killed, equivalent, left = sweep(f, only[f], src, build, slow, known)
        summary.append(f"mutants: {f}: {made} made, {compiled} compiled, {killed} killed, {equivalent} equivalent, "
                       f"{len(left)} survived")
        survivors += left
    print("\n".join(summary))
    print(f"mutants: {time.time() - started:.0f} s")
    if survivors:
        sys.exit("mutants: survivors, neither killed nor listed as equivalent:\n" + "\n".join(survivors))


if __name__ == "__main__":
    main()
