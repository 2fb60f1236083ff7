#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The benchmark's one rule for paired ratios, and the one reader of
bench/targets and bench/design.

    stats.py next RESULTS MODE   print the next round of paired runs, "VARIANT AGAINST ENTRIES
                                 PAIRS PROCESS" a line, or nothing once the design is done
    stats.py large MODE          print the two sizes at which MODE's targets are judged
    stats.py check [DIR]         read bench/targets and bench/design (or DIR's), refusing what is
                                 malformed with the file and the line
    stats.py progress RESULTS MODE ENTRIES
                                 print a line per target measured at ENTRIES
    stats.py --self-test         check the rule, and that it holds its error rates

The design (bench/design) fixes before a run how many processes measure each
target at each size, and how many pairs each takes; what a run measures never
changes it.  The unit is the process, not the pair: what differs from one
process to the next (where the loader and the heap put things) is shared by
all of a process's pairs, so its pairs are not independent draws, and an
interval over them as if they were is too narrow.  Each process gives one
value, the median of its pairs' ratios; a target's figure is the median of
those, and its interval [x(l), x(P+1-l)] of the sorted values, from the sign
test, holds the median of the processes' values with probability at least
its confidence, whatever their distribution (no bootstrap: it is exact, and
no resampling adds noise of its own).  The verdicts of one run hold together:
each is judged at 1 - (1 - CONFIDENCE) / m, m the run's verdicts (Bonferroni;
Holm's order would win little with so few verdicts, and the verdicts would
then depend on one another)."""
import functools
import math
import os
import random
import re
import sys
from fractions import Fraction

CONFIDENCE = 0.95  # for all the verdicts of a run together
here = os.path.dirname(os.path.abspath(__file__))


inputs = here  # where bench/targets and bench/design are read
KINDS = ("paired", "growth", "instructions", "memory")
MODES = ("full", "smoke")


def refuse(name, number, why):
    sys.exit(f"stats.py: bench/{name}:{number}: {why}")


def rows(name, where):
    """(line number, fields) of each row of NAME in WHERE."""
    with open(os.path.join(where, name), encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            if line.strip() and not line.startswith("#"):
                yield number, line.rstrip("\n").split("\t")


def variants():
    """{name: what it is} of bench/variants.cpp's table, in its order."""
    with open(os.path.join(here, "variants.cpp"), encoding="utf-8") as f:
        return dict(re.findall(r'^\s*\{"([a-z_0-9]+)", [A-Za-z_0-9]+, "([^"]+)"\},', f.read(), re.M))


def whole(name, number, field, text):
    if not re.fullmatch(r"[1-9][0-9]*", text):
        refuse(name, number, f"{field} '{text}' is not a positive whole number")
    return int(text)


def targets():
    """bench/targets as (kind, variant, against or None, goal or None, what,
    why), each row checked."""
    return _targets(inputs)


# The inputs are read once for each directory: the simulations ask for them
# at every round.
@functools.lru_cache(maxsize=None)
def _targets(where):
    out, seen, known = [], set(), variants()
    for number, fields in rows("targets", where):
        if len(fields) != 6:
            refuse("targets", number, f"{len(fields)} fields, where a row has 6")
        kind, v, against, goal, what, why = fields
        if not what.strip() or not why.strip():
            refuse("targets", number, "a row without its name or without why its goal is what it is")
        if kind not in KINDS:
            refuse("targets", number, f"no kind '{kind}' (kinds: {', '.join(KINDS)})")
        for name in (v, against):
            if name != "-" and name not in known:
                refuse("targets", number, f"no variant '{name}' in bench/variants.cpp")
        if goal != "-":
            try:
                value = float(goal)
            except ValueError:
                value = math.nan
            if not math.isfinite(value) or value <= 0:
                refuse("targets", number, f"a goal of '{goal}', which is no finite positive number")
            goal = value
        if (kind, v, against) in seen:
            refuse("targets", number, f"{kind} {v} against {against} is given twice")
        seen.add((kind, v, against))
        out.append((kind, v, None if against == "-" else against, None if goal == "-" else goal, what, why))
    return out


def design_rows():
    """bench/design's rows, each checked: {(mode, entries): (processes, pairs)}."""
    return _design_rows(inputs)


@functools.lru_cache(maxsize=None)
def _design_rows(where):
    out = {}
    for number, fields in rows("design", where):
        if len(fields) != 4:
            refuse("design", number, f"{len(fields)} fields, where a row has 4")
        mode, n, p, k = fields
        if mode not in MODES:
            refuse("design", number, f"no mode '{mode}' (modes: {', '.join(MODES)})")
        key = (mode, whole("design", number, "entries", n))
        if key in out:
            refuse("design", number, f"{mode} at {key[1]:,} entries is given twice")
        out[key] = (whole("design", number, "processes", p), whole("design", number, "pairs", k))
    return out


def design(mode):
    """bench/design's {entries: (processes, pairs)} for MODE."""
    out = {n: pk for (m, n), pk in design_rows().items() if m == mode}
    if not out:
        sys.exit(f"stats.py: bench/design has no mode {mode}")
    return out


def paired_targets():
    return [(v, against, goal) for kind, v, against, goal, _, _ in targets() if kind == "paired"]


def large_sizes(mode):
    """The sizes at which the paired targets are judged: the largest two."""
    return sorted(design(mode))[-2:]


def verdicts_in_run(mode):
    """m: the judged paired targets at each large size, and the growth targets
    where the run has a size beyond 1,000 to compare with it."""
    judged = sum(1 for _, _, goal in paired_targets() if goal is not None) * len(large_sizes(mode))
    if max(design(mode)) > 1000 and 1000 in design(mode):
        judged += sum(1 for t in targets() if t[0] == "growth" and t[3] is not None)
    return judged


def each_confidence(mode):
    return 1 - (1 - CONFIDENCE) / max(verdicts_in_run(mode), 1)


def comb(n, k):
    r = 1
    for j in range(1, k + 1):
        r = r * (n - k + j) // j
    return r


def rank(n, confidence):
    """The 1-based rank l of the interval's lower end, or 0 when n is too small
    for any interval at that confidence: the largest l with
    P(Binomial(n, 1/2) < l) <= (1 - confidence) / 2."""
    tail = (1 - Fraction(str(confidence))) / 2 * 2**n  # in units of 2**-n, exactly
    below, l = 0, 0
    for i in range(n // 2 + 1):  # below = sum of C(n, j) for j < i
        if below > tail:
            break
        l = i
        below += comb(n, i)
    return l


def median(xs):
    r = sorted(xs)
    n = len(r)
    return r[n // 2] if n % 2 else (r[n // 2 - 1] + r[n // 2]) / 2


def interval(values, confidence):
    """(low, median, high, count); low and high are None when there are too
    few values for an interval."""
    n = len(values)
    if n == 0:
        return None, None, None, 0
    r = sorted(values)
    l = rank(n, confidence)
    if l == 0:
        return None, median(r), None, n
    return r[l - 1], median(r), r[n - l], n


def judge(processes, confidence):
    """The figure of one target at one size, from its processes' ratios:
    (low, median, high, processes) of the processes' medians."""
    return interval([median(p) for p in processes if p], confidence)


def verdict(low, high, goal):
    """Met when the interval lies within the goal, missed when it lies wholly
    beyond it, within noise when it straddles the bound or there is none."""
    if low is None or high is None:
        return "within noise"
    if high <= goal:
        return "met"
    if low > goal:
        return "missed"
    return "within noise"


def quotient(top, bottom):
    """The interval of a quotient of two medians, from intervals of each: its
    ends are the extreme quotients of theirs, so it holds when both do."""
    if None in (top[0], bottom[0]):
        return None, top[1] / bottom[1], None
    return top[0] / bottom[2], top[1] / bottom[1], top[2] / bottom[0]


class Results:
    """A run's paired ratios: RESULTS/paired.V.A.N.P.txt, one file a process,
    one ratio a line."""

    def __init__(self, path):
        self.path = path

    def name(self, v, against, n, process):
        return os.path.join(self.path, f"paired.{v}.{against}.{n}.{process}.txt")

    def processes(self, v, against, n):
        """Every process's ratios, in order; refuses a ratio that is not a
        finite positive number, which no comparison could judge."""
        out, process = [], 1
        while os.path.exists(self.name(v, against, n, process)):
            ratios = []
            for line in open(self.name(v, against, n, process)):
                if line.strip():
                    x = float(line)
                    if not math.isfinite(x) or x <= 0:
                        sys.exit(f"stats.py: {self.name(v, against, n, process)}: a ratio of {line.strip()}")
                    ratios.append(x)
            out.append(ratios)
            process += 1
        return out

    def count(self, v, against, n):
        return len(self.processes(v, against, n))


def next_round(results, mode):
    """The next round: one more process for each target and size that has
    fewer than the design asks, the sizes in order; none once all are done.
    It asks only how many processes each has: the design alone decides."""
    for n, (processes, pairs) in sorted(design(mode).items()):
        batch = [(v, against, n, pairs, results.count(v, against, n) + 1) for v, against, _ in paired_targets()
                 if results.count(v, against, n) < processes]
        if batch:
            return batch
    return []


class Simulated:
    """Results held in memory, drawn as a run would draw them: each process
    of a target adds an effect of its own to all its pairs."""

    def __init__(self, medians, process_sd, pair_sd, rng):
        self.medians, self.process_sd, self.pair_sd, self.rng = medians, process_sd, pair_sd, rng
        self.data = {}

    def processes(self, v, against, n):
        return self.data.get((v, against, n), [])

    def count(self, v, against, n):
        return len(self.processes(v, against, n))

    def run(self, v, against, n, pairs):
        effect = self.rng.gauss(0, self.process_sd)
        true = self.medians[(v, against, n)]
        self.data.setdefault((v, against, n), []).append(
            [true + effect + self.rng.gauss(0, self.pair_sd) for _ in range(pairs)])


def simulate(medians, mode, process_sd, pair_sd, rng):
    """One whole run of the design over simulated results; its verdicts as
    report.py gives them: {(v, against, n) or ("growth", v, against): (low, high)}."""
    sim = Simulated(medians, process_sd, pair_sd, rng)
    while True:
        batch = next_round(sim, mode)
        if not batch:
            break
        for v, against, n, pairs, _ in batch:
            sim.run(v, against, n, pairs)
    c = each_confidence(mode)
    out = {}
    for v, against, goal in paired_targets():
        for n in large_sizes(mode):
            low, _, high, _ = judge(sim.processes(v, against, n), c)
            if goal is not None:
                out[(v, against, n)] = (low, high)
    for kind, v, against, goal, _, _ in targets():
        if kind == "growth" and goal is not None:
            # Each of the two intervals at half the risk, so that their quotient holds at c.
            half = 1 - (1 - c) / 2
            top = judge(sim.processes(v, against, max(design(mode))), half)
            bottom = judge(sim.processes(v, against, 1000), half)
            low, _, high = quotient(top, bottom)
            out[("growth", v, against)] = (low, high)
    return out


def at_goal_figures(m):
    """{target: (true figure, goal)} of every judged target over simulated
    medians m, as simulate() keys them."""
    out = {}
    for kind, v, against, goal, _, _ in targets():
        if goal is None:
            continue
        if kind == "paired":
            for n in large_sizes("full"):
                out[(v, against, n)] = (m[(v, against, n)], goal)
        elif kind == "growth":
            out[("growth", v, against)] = (m[(v, against, max(design("full")))] / m[(v, against, 1000)], goal)
    return out


def self_test():
    # The rank against a search of every rank, and the interval's ends
    # against its exact coverage, for each small n: [x(l), x(n+1-l)] holds
    # the median with probability 1 - 2 P(B < l), B ~ Binomial(n, 1/2), and l
    # is the largest rank whose coverage is at least the confidence.
    for confidence in (0.25, 0.5, 0.9, 0.95, 0.99):
        for n in range(1, 41):
            def coverage(l):
                return 1 - 2 * Fraction(sum(comb(n, j) for j in range(l)), 2**n)
            best = max([l for l in range(1, n // 2 + 1) if coverage(l) >= Fraction(str(confidence))], default=0)
            assert rank(n, confidence) == best, (n, confidence, rank(n, confidence), best)
            values = [float(i) for i in range(1, n + 1)]
            low, _, high, count = interval(values, confidence)
            assert count == n
            if best:
                assert (low, high) == (values[best - 1], values[n - best]), (n, low, high)
            else:
                assert low is None and high is None
    assert rank(5, 0.95) == 0 and rank(6, 0.95) == 1, (rank(5, 0.95), rank(6, 0.95))
    # Tabled ranks of the sign test at 95 %: n = 20 gives x(6)..x(15), n = 100 x(40)..x(61).
    assert rank(20, 0.95) == 6 and rank(100, 0.95) == 40
    assert median([3, 1, 2]) == 2 and median([4, 1, 3, 2]) == 2.5, (median([3, 1, 2]), median([4, 1, 3, 2]))
    assert verdict(1.00, 1.02, 1.03) == "met" and verdict(1.04, 1.05, 1.03) == "missed"
    assert verdict(1.02, 1.04, 1.03) == "within noise" and verdict(None, None, 9.0) == "within noise"
    # A run's files: every process counts, and a ratio that is no number is refused.
    import tempfile
    with tempfile.TemporaryDirectory() as d:
        r = Results(d)
        for p, ratios in enumerate([[1.0, 1.1], [1.2], [0.9, 1.0, 1.1]], 1):
            open(r.name("a", "b", 10, p), "w").write("".join(f"{x}\n" for x in ratios))
        assert r.processes("a", "b", 10) == [[1.0, 1.1], [1.2], [0.9, 1.0, 1.1]], r.processes("a", "b", 10)
        assert judge(r.processes("a", "b", 10), 0.5)[1] == 1.05
        for bad in ("nan", "0", "-1.0", "inf"):
            open(r.name("a", "b", 10, 4), "w").write(f"{bad}\n")
            try:
                r.processes("a", "b", 10)
                raise AssertionError(f"a ratio of {bad} was taken")
            except SystemExit:
                pass
    # The design as bench/design has it: every row kept, the sizes distinct;
    # and no round hands out a process past what it fixes.
    rows_of = {}
    for _, fields in rows("design", inputs):
        rows_of.setdefault(fields[0], []).append(int(fields[1]))
    for mode, sizes in rows_of.items():
        assert sorted(design(mode)) == sorted(sizes) and len(set(sizes)) == len(sizes), (mode, design(mode), sizes)
    with tempfile.TemporaryDirectory() as d:
        r = Results(d)
        handed = {}
        while True:
            batch = next_round(r, "smoke")
            if not batch:
                break
            for v, against, n, pairs, process in batch:
                handed[(v, against, n)] = handed.get((v, against, n), 0) + 1
                assert process == handed[(v, against, n)] <= design("smoke")[n][0], (v, against, n, process)
                assert pairs == design("smoke")[n][1]
                open(r.name(v, against, n, process), "w").write("1.0\n")
        assert all(count == design("smoke")[k[2]][0] for k, count in handed.items()), handed
        assert len(handed) == len(paired_targets()) * len(design("smoke")), handed

    # Malformed inputs are refused, naming the file and the line, before
    # anything is measured.
    import shutil
    import subprocess
    cases = [
        ("targets", "pared\tveldran\treaddir\t1.03\tx\twhy", "no kind 'pared'"),
        ("targets", "paired\tveldran\treaddir\tnan\tx\twhy", "a goal of 'nan'"),
        ("targets", "paired\tveldran\treaddir\tinf\tx\twhy", "a goal of 'inf'"),
        ("targets", "paired\tveldran\treaddir\t-1\tx\twhy", "a goal of '-1'"),
        ("targets", "paired\tveldran\treaddir\t0\tx\twhy", "a goal of '0'"),
        ("targets", "paired\tveldran\treaddir\t1.03\tagain\twhy", "given twice"),
        ("targets", "paired\tveldran\treaddir", "3 fields"),
        ("targets", "paired\tglib\tgetdents64\t1.03\tx\twhy\treaddir/getdents64 > 1.05", "7 fields"),
        ("targets", "paired\tglib\tgetdents64\t1.03\tx\t ", "without why"),
        ("targets", "paired\tveldran\tredir\t1.03\tx\twhy", "no variant 'redir'"),
        ("targets", "paired\tglib\tgetdents64\t1.03\tx\twhy", None),
        ("design", "full\t5000\t0\t4", "processes '0'"),
        ("design", "full\t5000\t30\tfour", "pairs 'four'"),
        ("design", "full\t1000\t30\t40", "given twice"),
    ]
    with tempfile.TemporaryDirectory() as d:
        for name, row, why in cases:
            for f in ("targets", "design"):
                shutil.copy(os.path.join(here, f), d)
            with open(os.path.join(d, name), "a", encoding="utf-8") as f:
                f.write(row + "\n")
            number = sum(1 for _ in open(os.path.join(d, name), encoding="utf-8"))
            r = subprocess.run([sys.executable, os.path.abspath(__file__), "check", d],
                               capture_output=True, text=True)
            if why is None:
                assert r.returncode == 0, (row, r.stderr)
                continue
            assert r.returncode != 0 and f"bench/{name}:{number}: " in r.stderr and why in r.stderr, (row, r.stderr)
    print(f"stats: {sum(1 for c in cases if c[2])} malformed rows of bench/targets and bench/design each refused, "
          f"naming the file and the line")

    # The rule's error rates, over whole simulated runs of the full design:
    # pairs noisy (sd 0.02), each process off by an effect of its own (sd
    # 0.01).  With every judged target's true median at its goal, a decisive
    # verdict is wrong: at most 5 % of runs may have one.  With them off the
    # goal, every interval must hold its true median in at least 95 % of runs;
    # and the rule must decide, or it would pass both by never deciding.
    rng = random.Random(20261231)
    runs = 300
    sizes = sorted(design("full"))

    def medians(at_goal):
        m = {}
        for v, against, goal in paired_targets():
            for n in sizes:
                m[(v, against, n)] = (goal if goal is not None else 1.0) + at_goal(n)
        return m

    # Every judged figure exactly at its goal: a paired target's median at
    # each size it is judged at, and a growth target's quotient too, its
    # median at 1,000 entries being the paired goal over the growth goal.
    at_goal = medians(lambda n: 0.0)
    for kind, v, against, goal, _, _ in targets():
        if kind == "growth" and goal is not None:
            at_goal[(v, against, 1000)] = at_goal[(v, against, max(sizes))] / goal
    for k, goal in at_goal_figures(at_goal).items():
        assert math.isclose(goal[0], goal[1]), (k, goal)
    wrong = 0
    for _ in range(runs):
        m = dict(at_goal)
        got = simulate(m, "full", 0.01, 0.02, rng)
        truth = {k: (m[k] if k[0] != "growth" else m[(k[1], k[2], max(sizes))] / m[(k[1], k[2], 1000)])
                 for k in got}
        if any(low is not None and not low <= truth[k] <= high for k, (low, high) in got.items()):
            wrong += 1
    covered = decided = 0
    for _ in range(runs):
        m = medians(lambda n: -0.03 if n == max(sizes) else -0.015)
        got = simulate(m, "full", 0.01, 0.02, rng)
        ok = True
        for k, (low, high) in got.items():
            truth = m[k] if k[0] != "growth" else m[(k[1], k[2], max(sizes))] / m[(k[1], k[2], 1000)]
            ok = ok and low is not None and low <= truth <= high
            goal = next(g for v, a, g in paired_targets() if (v, a) == k[:2]) if k[0] != "growth" else None
            decided += goal is not None and verdict(low, high, goal) == "met"
        covered += ok
    judged = verdicts_in_run("full") - sum(1 for t in targets() if t[0] == "growth" and t[3] is not None)
    print(f"stats: {runs} simulated runs: a wrong verdict in {wrong / runs:.1%} of runs with every median at its "
          f"goal; every interval held in {covered / runs:.1%} of runs; {decided / (runs * judged):.1%} of the "
          f"targets below their goal judged met")
    assert wrong / runs <= 0.05, f"wrong verdicts in {wrong / runs:.1%} of runs, more than 5 %"
    assert covered / runs >= 0.95, f"every interval held in only {covered / runs:.1%} of runs"
    assert decided / (runs * judged) >= 0.8, "the rule seldom decides a target well below its goal"
    print("stats: the rule holds its error rates with a design fixed in advance and the process as the unit")


def check(where):
    """Reads bench/targets and bench/design from WHERE, as every command does."""
    global inputs
    inputs = where
    targets()
    for mode in MODES:
        design(mode)


def main():
    if sys.argv[1:] == ["--self-test"]:
        self_test()
    elif len(sys.argv) in (2, 3) and sys.argv[1] == "check":
        check(sys.argv[2] if len(sys.argv) == 3 else here)
        print("stats: bench/targets and bench/design are well formed")
    elif len(sys.argv) == 4 and sys.argv[1] == "next":
        for v, against, n, pairs, process in next_round(Results(sys.argv[2]), sys.argv[3]):
            print(v, against, n, pairs, process)
    elif len(sys.argv) == 3 and sys.argv[1] == "large":
        print(*large_sizes(sys.argv[2]))
    elif len(sys.argv) == 5 and sys.argv[1] == "progress":
        results, mode, n = Results(sys.argv[2]), sys.argv[3], int(sys.argv[4])
        c = each_confidence(mode)
        for v, against, _ in paired_targets():
            low, med, high, count = judge(results.processes(v, against, n), c)
            if count:
                print(f"{v} / {against} at {n:,} entries: {count} processes, median {med:.3f}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
