#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""The benchmark's one rule for paired ratios: the median, a distribution-free
confidence interval for it from order statistics, and the verdict; and the
one reader of bench/targets.

    stats.py targets           print "VARIANT AGAINST GOAL" for each target
    stats.py more FILE GOAL    print "more" if FILE's ratios need more pairs, else "enough"
    stats.py --self-test       check the rule on small fixtures

The interval [x(l), x(n+1-l)] of the sorted ratios holds the true median with
probability at least CONFIDENCE, whatever the ratios' distribution: l is the
largest rank with P(Binomial(n, 1/2) < l) <= (1 - CONFIDENCE) / 2.  It narrows
as pairs are added, as a spread of single ratios does not."""
import os
import sys
from fractions import Fraction

CONFIDENCE = 0.95
WIDEST = 0.05  # the widest interval that bench/run accepts
TIGHTEST = 0.01  # how far it narrows one that straddles its goal, if it may


def rank(n, confidence=CONFIDENCE):
    """The 1-based rank l of the interval's lower end, or 0 when n is too small
    for any interval at that confidence."""
    tail = (1 - Fraction(str(confidence))) / 2 * 2**n  # in units of 2**-n, exactly
    below, l = 0, 0
    for i in range(n // 2 + 1):  # below = sum of C(n, j) for j < i
        if below > tail:
            break
        l = i
        below += comb(n, i)
    return l


def comb(n, k):
    r = 1
    for j in range(1, k + 1):
        r = r * (n - k + j) // j
    return r


def interval(ratios, confidence=CONFIDENCE):
    """(low, median, high, count); low and high are None when there are too
    few ratios for an interval."""
    r = sorted(ratios)
    n = len(r)
    if n == 0:
        return None, None, None, 0
    med = r[n // 2] if n % 2 else (r[n // 2 - 1] + r[n // 2]) / 2
    l = rank(n, confidence)
    if l == 0:
        return None, med, None, n
    return r[l - 1], med, r[n - l], n


def verdict(low, high, goal):
    """Met when the interval lies within the goal, missed when it lies wholly
    beyond it, within noise when it straddles the bound."""
    if low is None or high is None:
        return "within noise"
    if high <= goal:
        return "met"
    if low > goal:
        return "missed"
    return "within noise"


def targets():
    """bench/targets as (variant, against, goal or None, what, why or None)."""
    out = []
    for line in open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "targets"), encoding="utf-8"):
        if line.strip() and not line.startswith("#"):
            v, against, goal, what, *why = line.rstrip("\n").split("\t")
            out.append((v, against, None if goal == "-" else float(goal), what, why[0] if why else None))
    return out


def more(ratios, goal):
    """Whether bench/run should add pairs: while there is no interval, while
    it is wider than WIDEST, and while it straddles the goal (None: no goal)
    and is wider than TIGHTEST, so that a verdict near the bound is decided
    where more pairs can decide it."""
    low, _, high, _ = interval(ratios)
    if low is None or high - low > WIDEST:
        return True
    return goal is not None and verdict(low, high, goal) == "within noise" and high - low > TIGHTEST


def self_test():
    # Six ratios are the fewest with a 95 % interval: for five, even the
    # extremes leave the median out with probability 2/32.
    assert rank(5) == 0 and rank(6) == 1, (rank(5), rank(6))
    # Tabled ranks of the sign test at 95 %: n = 20 gives x(6)..x(15), n = 100 x(40)..x(61).
    assert rank(20) == 6 and rank(100) == 40, (rank(20), rank(100))
    assert 940 < rank(2000) < 960, rank(2000)  # n/2 - 1.96 sqrt(n)/2, about 956
    ratios = [1.00 + i / 1000 for i in range(100)]  # 1.000 .. 1.099
    low, med, high, n = interval(ratios)
    assert (round(low, 3), round(high, 3), n) == (1.039, 1.060, 100), (low, high, n)
    assert verdict(low, high, 1.07) == "met"
    assert verdict(low, high, 1.03) == "missed"
    assert verdict(low, high, 1.05) == "within noise"
    assert verdict(None, None, 9.0) == "within noise"  # too few pairs decide nothing
    # More pairs of the same spread narrow the interval; a spread does not.
    wide = interval([1.0, 1.1] * 10)
    narrow = interval([1.0, 1.1] * 10 + [1.05] * 200)
    assert narrow[2] - narrow[0] < wide[2] - wide[0]
    assert more([1.0] * 5, None)  # no interval yet
    assert more([1.0, 1.1] * 50, None)  # 0.1 wide
    assert not more([1.00, 1.04] * 50, None)  # 0.04 wide, no goal
    assert more([1.00, 1.04] * 50, 1.02)  # straddles 1.02, wider than 0.01
    assert not more([1.00, 1.04] * 50, 1.05)  # met
    assert not more([1.016, 1.024] * 50, 1.02)  # straddles, but narrower than 0.01
    print("stats: the verdict rule holds on its fixtures")


if __name__ == "__main__":
    if sys.argv[1:] == ["--self-test"]:
        self_test()
    elif sys.argv[1:] == ["targets"]:
        for v, against, goal, _, _ in targets():
            print(v, against, "-" if goal is None else goal)
    elif len(sys.argv) == 4 and sys.argv[1] == "more":
        goal = None if sys.argv[3] == "-" else float(sys.argv[3])
        print("more" if more([float(x) for x in open(sys.argv[2]) if x.strip()], goal) else "enough")
    else:
        sys.exit(__doc__)
