#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Turns the results that bench/run collected into docs/performance.md and plot data."""
import argparse
import datetime
import json
import os
import platform
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stats  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument("--results", required=True)
p.add_argument("--big", type=int, required=True)
p.add_argument("--huge", type=int, required=True)
p.add_argument("--fs", required=True)
p.add_argument("--markdown", required=True)
p.add_argument("--plot-data", required=True)
a = p.parse_args()

bench = json.load(open(os.path.join(a.results, "bench.json")))
stat = {}  # (aggregate, variant, n) -> ns per entry
for b in bench["benchmarks"]:
    if b.get("error_occurred"):
        continue
    variant, n = b["run_name"].split("/")
    # A single repetition is reported as itself, not as aggregates.
    agg = b["aggregate_name"] if b.get("run_type") == "aggregate" else "median"
    stat[(agg, variant, int(n))] = b["per_entry"] * 1e9
ns = {(v, n): x for (agg, v, n), x in stat.items() if agg == "median"}
order = ["readdir", "veldran", "veldran_string", "veldran_cpp", "getdents64", "glib", "std_filesystem"]
variants = [v for v in order if any(k[0] == v for k in ns)]
sizes = sorted({k[1] for k in ns})


def ratio(v, n, base="readdir"):
    if (v, n) in ns and (base, n) in ns:
        return ns[(v, n)] / ns[(base, n)]
    return None


def fmt(x, form=".2f"):
    return "–" if x is None else format(x, form)


def spread(v, n):
    lo, hi = stat.get(("min", v, n)), stat.get(("max", v, n))
    if lo is None or hi is None:
        return ""
    return f" ({lo:.1f}–{hi:.1f})"


cg = {}
for line in open(os.path.join(a.results, "callgrind.txt")):
    v, n, ir = line.split()
    cg[(v, int(n))] = int(ir)

marginal = a.big > 1000  # the marginal cost, free of start-up and opendir


def ir_per_entry(v):
    if marginal:
        return (cg[(v, a.big)] - cg[(v, 1000)]) / (a.big - 1000)
    return cg[(v, 1000)] / 1002


# Instructions per entry by function, from callgrind_annotate's listings.
def functions(v, n):
    out = {}
    path = os.path.join(a.results, f"annotate.{v}.{n}")
    if not os.path.exists(path):
        return out
    for line in open(path):
        m = re.match(r"\s*([\d,]+) \([ \d.]+%\)\s+(\S.*?)(?: \[.*\])?$", line)
        if m and "PROGRAM TOTALS" not in m.group(2):
            name = m.group(2).split(":", 1)[-1]
            out[name] = out.get(name, 0) + int(m.group(1).replace(",", ""))
    return out


def profile(v):
    big, small = functions(v, a.big), functions(v, 1000)
    if not marginal:
        return sorted(((k, x / 1002) for k, x in small.items()), key=lambda kv: -kv[1])
    rows = [(k, (big.get(k, 0) - small.get(k, 0)) / (a.big - 1000)) for k in set(big) | set(small)]
    return sorted((r for r in rows if r[1] >= 0.5), key=lambda kv: -kv[1])


lib_profile = profile("veldran")
base = dict(profile("readdir"))
extra = ir_per_entry("veldran") - ir_per_entry("readdir")

rss = dict(tuple(map(int, l.split())) for l in open(os.path.join(a.results, "rss.txt")))

cpu = "unknown"
try:
    m = re.search(r"model name\s*:\s*(.*)", open("/proc/cpuinfo").read())
    cpu = m.group(1) if m else cpu
except OSError:
    pass

out = []
w = out.append
w("# Performance\n")
w("Written by `bench/run`; do not edit by hand. Run `bench/run` to reproduce.\n")
w(f"- Date: {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC")
w(f"- Machine: {cpu}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()} {platform.machine()}")
w(f"- Fixture file system: {a.fs}; empty files named like `file-00000042.dat`")
reps = next((b.get("repetitions", 1) for b in bench["benchmarks"]), 0)
w(f"- Medians of {reps} repetitions, interleaved at random in one run; in brackets the")
w("  minimum and maximum of the repetitions\n")
w("Every variant reads each name's first byte. `std_filesystem` and `glib` skip `.` and `..`;")
w("they are counted as entries all the same, so that per-entry figures compare.\n")
w("![nanoseconds per entry, and each variant's ratio to readdir, against entries](performance.svg)\n")
w("## Nanoseconds per entry\n")
w("| variant | " + " | ".join(f"N = {n:,}" for n in sizes) + " |")
w("|---" * (len(sizes) + 1) + "|")
for v in variants:
    w(f"| {v} | " + " | ".join(fmt(ns.get((v, n)), ".1f") + spread(v, n) for n in sizes) + " |")
w("\n## Ratio to the plain `readdir` loop\n")
w("| variant | " + " | ".join(f"N = {n:,}" for n in sizes) + " |")
w("|---" * (len(sizes) + 1) + "|")
for v in variants:
    w(f"| {v} | " + " | ".join(fmt(ratio(v, n)) for n in sizes) + " |")


w("\n## Targets\n")


def paired(v, against, n):
    """The interval of the median ratio of v to another variant, measured in
    pairs at n entries: (low, median, high, count)."""
    path = os.path.join(a.results, f"paired.{v}.{against}.{n}.txt")
    if not os.path.exists(path):
        return None
    return stats.interval(float(x) for x in open(path) if x.strip())


def within(lo, hi, goal_lo, goal_hi):
    """For a figure that is measured once: met within the goal, else missed."""
    return "met" if goal_lo <= lo and hi <= goal_hi else "missed"


targets = stats.targets()


def shown(p):
    lo, med, hi, k = p
    if lo is None:
        return f"{med:.3f} (too few pairs for an interval, {k} pairs)"
    return f"{med:.3f} ({lo:.3f}–{hi:.3f}, {k} pairs)"


inf = float("inf")
rows = []  # target, measured, goal, verdict
big_sizes = sorted({a.big, a.huge})
for n in big_sizes:
    for v, against, goal, what, _ in targets:
        p = paired(v, against, n)
        name = f"{what} at N = {n:,}"
        shown_goal = "–" if goal is None else f"≤ {goal:.2f}"
        if p is None:
            rows.append((name, "–", shown_goal, "not measured"))
        else:
            rows.append((name, shown(p), shown_goal, "shown" if goal is None else stats.verdict(p[0], p[2], goal)))
# A smoke run measures one size: no marginal cost, no large directory.
ir = ir_per_entry("veldran") if marginal else None
rows.append(("instructions per entry (callgrind, marginal)", fmt(ir, ".1f"), "≤ 150",
             "not measured" if ir is None else within(ir, ir, 0, 150)))
small, large = paired("veldran", "readdir", 1000), paired("veldran", "readdir", a.huge)
if small and large and a.huge > 1000 and None not in (small[0], large[0]):
    # The quotient of two intervals: its ends are the extreme quotients of theirs.
    lo, hi = large[0] / small[2], large[2] / small[0]
    rows.append((f"library/readdir at N = {a.huge:,} over the same at N = 1,000",
                 f"{large[1] / small[1]:.3f} ({lo:.3f}–{hi:.3f})", "≤ 1.03", stats.verdict(lo, hi, 1.03)))
    restated_here = (f"library/readdir at N = {a.huge:,} over the same at N = 1,000",
                     "Its goal of within 0.97–1.03 is restated as ≤ 1.03: what it guards against is a "
                     "cost per entry that grows with the directory, and the ratio at 1,000 entries, "
                     f"{shown(small)}, holds the listing's fixed cost, which {a.huge:,} entries dilute.")
else:
    restated_here = None
growth = float(rss[a.huge] - rss[1000]) if a.huge > 1000 else None
rows.append((f"peak RSS, {a.huge:,} entries minus 1,000 entries (KiB)", fmt(growth, ".0f"), "≤ 256",
             "not measured" if growth is None else within(growth, growth, -inf, 256)))
w("Each ratio is measured in pairs, the two variants listing the same directory in turns")
w("(`bench/paired.cpp`), in rounds of five processes until its interval is at most")
w(f"{stats.WIDEST} wide and, while it straddles its goal, {stats.TIGHTEST} wide, or a round limit is reached;")
w(f"shown are the median ratio and, in brackets, a {stats.CONFIDENCE:.0%} confidence")
w("interval of that median, distribution-free, from the order statistics of the pairs'")
w("ratios (`bench/stats.py`), which narrows as pairs are added. A target is met when the")
w("interval lies within its goal, missed when it lies wholly beyond it, and within noise")
w("when it straddles the goal's bound. The targets and their goals are `bench/targets`.\n")
w("| target | measured | goal | verdict |")
w("|---|---|---|---|")
for name, val, goal, v in rows:
    w(f"| {name} | {val} | {goal} | {v} |")


def measured(m):
    """A {A/B} of a restated goal's reason: that ratio at each large size."""
    v, against = m.group(1).split("/")
    at = []
    for n in big_sizes:
        p = paired(v, against, n)
        at.append(f"{shown(p)} at N = {n:,}" if p else f"nothing at N = {n:,}")
    return " and ".join(at)


restated = [(what, why) for _, _, _, what, why in targets if why]
if restated_here:
    restated.append(restated_here)
if restated:
    w("\nRestated goals, each for the reason measured:\n")
    for what, why in restated:
        w(f"- {what}: " + re.sub(r"\{([a-z_0-9]+/[a-z_0-9]+)\}", measured, why))

w("\n## Instructions per entry (callgrind, user space)\n")
if marginal:
    w(f"Marginal cost: instructions of a listing of {a.big:,} entries minus one of 1,000, per extra entry.\n")
else:
    w("Whole-process instructions of a listing of 1,000 entries, start-up and dynamic linking")
    w("included, per entry: not the marginal cost, which a run of one size cannot measure.\n")
w("| variant | instructions per entry |")
w("|---|---|")
for v in ("readdir", "veldran"):
    w(f"| {v} | {ir_per_entry(v):.1f} |")
w(f"\nThe library runs {extra:.1f} instructions per entry more than the plain loop. Where its")
w("instructions per entry go, by function, beside the plain loop's:\n")
w("| function | library | `readdir` loop |")
w("|---|---|---|")
for k, x in lib_profile:
    w(f"| `{k}` | {x:.1f} | {base.get(k, 0):.1f} |")

w("\n## Peak resident memory (library, whole process)\n")
w("| entries | peak RSS (KiB) |")
w("|---|---|")
for n in sorted(rss):
    w(f"| {n:,} | {rss[n]:,} |")

w("\n## The listing tool against `ls -f` and `find` (hyperfine)\n")
w("| entries | command | mean (ms) | ± σ (ms) | min–max (ms) | relative to `ls -f` |")
w("|---|---|---|---|---|---|")
for n in sorted({a.big, a.huge}):
    path = os.path.join(a.results, f"tools.{n}.json")
    if not os.path.exists(path):
        continue
    res = json.load(open(path))["results"]
    ls = next(r["mean"] for r in res if r["command"].startswith("ls "))
    for r in res:
        cmd = r["command"].split()[0].split("/")[-1]
        w(f"| {n:,} | `{cmd}` | {r['mean'] * 1e3:.1f} | {r['stddev'] * 1e3:.1f} | "
          f"{r['min'] * 1e3:.1f}–{r['max'] * 1e3:.1f} | {r['mean'] / ls:.2f} |")
open(a.markdown, "w").write("\n".join(out) + "\n")

with open(a.plot_data, "w") as f:
    f.write("# N " + " ".join(variants) + " " + " ".join(f"{v}/readdir" for v in variants) + "\n")
    for n in sizes:
        if n == 0:
            continue  # no place on a log axis
        vals = [fmt(ns.get((v, n)), ".3f") for v in variants] + [fmt(ratio(v, n), ".4f") for v in variants]
        f.write(f"{n + 2} " + " ".join(x.replace("–", "NaN") for x in vals) + "\n")
