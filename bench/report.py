#!/usr/bin/env python3
# SPDX-License-Identifier: BSD-2-Clause
"""Turns the results that bench/run collected into docs/performance.md and plot data."""
import argparse
import datetime
import json
import os
import platform
import re
import shlex
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import stats  # noqa: E402

p = argparse.ArgumentParser()
p.add_argument("--results", required=True)
p.add_argument("--mode", required=True)
p.add_argument("--fs", required=True)
p.add_argument("--markdown", required=True)
p.add_argument("--plot-data", required=True)
a = p.parse_args()
a.big, a.huge = stats.large_sizes(a.mode)[0], stats.large_sizes(a.mode)[-1]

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
defined = stats.variants()
variants = [v for v in defined if any(k[0] == v for k in ns)]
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
        m = re.match(r"\s*([\d,]+) \([ \d.]+%\)\s+(\S.*?)(?: \[(.*)\])?$", line)
        if m and "PROGRAM TOTALS" not in m.group(2):
            name = m.group(2).split(":", 1)[-1]
            # A whole process's count (a run of one size) holds the loader's
            # and the start-up's too: only the library's and the reader's own.
            if not marginal and not (re.search(r"libveldran_dir", m.group(3) or "") or
                                     re.search(r"readdir|getdents|opendir|closedir", name)):
                continue
            out[name] = out.get(name, 0) + int(m.group(1).replace(",", ""))
    return out


def profile(v):
    big, small = functions(v, a.big), functions(v, 1000)
    if not marginal:
        rows = ((k, x / 1002) for k, x in small.items() if not k.startswith("0x"))
        return sorted((r for r in rows if r[1] >= 0.05), key=lambda kv: -kv[1])
    rows = [(k, (big.get(k, 0) - small.get(k, 0)) / (a.big - 1000)) for k in set(big) | set(small)]
    return sorted((r for r in rows if r[1] >= 0.5), key=lambda kv: -kv[1])


lib_profile = profile("veldran")
base = dict(profile("readdir"))
extra = ir_per_entry("veldran") - ir_per_entry("readdir")

rss = dict(tuple(map(int, l.split())) for l in open(os.path.join(a.results, "rss.txt")))

def spans(numbers):
    """CPU numbers as runs: 0-3, 8."""
    out, run = [], []
    for c in sorted(numbers):
        if run and c == run[-1] + 1:
            run.append(c)
        else:
            run and out.append(run)
            run = [c]
    run and out.append(run)
    return ", ".join(f"CPU {r[0]}" if len(r) == 1 else f"CPUs {r[0]}–{r[-1]}" for r in out)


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
# The run's own date, so that a report written again from its results keeps it.
when = datetime.datetime.fromisoformat(bench["context"]["date"]).astimezone(datetime.timezone.utc)
w(f"- Date: {when:%Y-%m-%d %H:%M} UTC")
allowed = open(os.path.join(a.results, "cpus")).read().split()
w(f"- Machine: {cpu}, {os.cpu_count()} CPUs, {platform.system()} {platform.release()} {platform.machine()}")
w(f"- The run was allowed {len(allowed)} of them: {spans(int(c) for c in allowed)}")
w(f"- Fixture file system: {a.fs}; empty files named like `file-00000042.dat`")
reps = next((b.get("repetitions", 1) for b in bench["benchmarks"]), 0)
w(f"- Medians of {reps} repetitions, interleaved at random in one run; in brackets the")
w("  minimum and maximum of the repetitions\n")
w("The variants (`bench/variants.cpp`):\n")
for v in variants:
    w(f"- `{v}`: {defined[v]}")
w("\nEvery variant reads each name's first byte. `std_filesystem` and `glib` skip `.` and `..`;")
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

results = stats.Results(a.results)
plan = stats.design(a.mode)
confidence = stats.each_confidence(a.mode)
large = stats.large_sizes(a.mode)


def paired(v, against, n, c=confidence):
    """(low, median, high, processes) of the ratio of v to another variant
    at n entries, or None where it was not measured."""
    p = results.processes(v, against, n)
    return stats.judge(p, c) if p else None


def shown(p, n):
    lo, med, hi, k = p
    design = f"{k} processes × {plan[n][1]} pairs"
    if lo is None:
        return f"{med:.3f} (too few processes for an interval, {design})"
    return f"{med:.3f} ({lo:.3f}–{hi:.3f}, {design})"


def within(x, goal):
    """For a figure that is measured once: met within the goal, else missed."""
    return "met" if x <= goal else "missed"


def goal_shown(goal):
    return "–" if goal is None else f"≤ {goal:g}"


rows = []  # target, measured, goal, verdict
reasons = []  # target, why its goal is that number

for kind, v, against, goal, what, why in stats.targets():
    reasons.append((what, why))
    if kind == "paired":
        for n in large:
            p = paired(v, against, n)
            name = f"{what} at N = {n:,}"
            if p is None:
                rows.append((name, "–", goal_shown(goal), "not measured"))
            else:
                rows.append((name, shown(p, n), goal_shown(goal),
                             "shown" if goal is None else stats.verdict(p[0], p[2], goal)))
    elif kind == "growth":
        top, bottom = large[-1], 1000
        # Each of the two at half the risk, so that their quotient holds at the verdict's confidence.
        half = 1 - (1 - confidence) / 2
        t, b = paired(v, against, top, half), paired(v, against, bottom, half)
        if top > bottom and t and b:
            lo, med, hi = stats.quotient(t, b)
            val = f"{med:.3f}" + ("" if lo is None else f" ({lo:.3f}–{hi:.3f})")
            rows.append((what, val, goal_shown(goal), stats.verdict(lo, hi, goal)))
        else:
            rows.append((what, "–", goal_shown(goal), "not measured"))
    elif kind == "instructions":
        if marginal:
            rows.append((what, fmt(ir_per_entry(v), ".1f"), goal_shown(goal), within(ir_per_entry(v), goal)))
        else:
            # One size gives no marginal cost: what the run counted is shown.
            rows.append((what, f"{ir_per_entry(v):.1f}, the whole process at 1,000 entries", goal_shown(goal),
                         "shown: one size, no marginal cost"))
    elif kind == "memory":
        if a.huge > 1000:
            growth = float(rss[a.huge] - rss[1000])
            rows.append((what, f"{growth:.0f}", goal_shown(goal), within(growth, goal)))
        else:
            rows.append((what, f"{rss[1000]:,}, the peak at 1,000 entries", goal_shown(goal),
                         "shown: one size, no growth"))

m = stats.verdicts_in_run(a.mode)
w("Each ratio is measured in pairs, the two variants listing the same directory in turns")
w("(`bench/paired.cpp`). How many processes measure each target at each size, and how")
w("many pairs each takes, is fixed before the run (`bench/design`: " +
  ", ".join(f"{p} × {k} at N = {n:,}" for n, (p, k) in sorted(plan.items())) + ").")
w("The process is the unit: each gives the median of its pairs' ratios, since what differs")
w("from one process to another is shared by all its pairs. Shown are the median of those")
w("and, in brackets, a distribution-free confidence interval of it from their order")
w(f"statistics (`bench/stats.py`), each at {confidence:.2%}, so that the run's {m} verdicts")
w(f"hold {stats.CONFIDENCE:.0%} together (Bonferroni). A target is met when the interval lies")
w("within its goal, missed when it lies wholly beyond it, and within noise when it straddles")
w("the goal's bound; a row without a goal is shown, not judged. The targets and their goals")
w("are `bench/targets`, fixed before the run; a verdict is reported as it falls, not run again.\n")
w("| target | measured | goal | verdict |")
w("|---|---|---|---|")
for name, val, goal, v in rows:
    w(f"| {name} | {val} | {goal} | {v} |")
w("\nWhy each goal is the number it is, or why a row is not judged (`bench/targets`):\n")
for what, why in reasons:
    w(f"- {what}: {why}")
debug = os.path.join(a.results, "dir_bench.err")
if os.path.exists(debug) and "built as DEBUG" in open(debug).read():
    w("\nGoogle Benchmark warns that it \"was built as DEBUG\": the library Debian ships was")
    w("compiled without `NDEBUG`, so its own checks run between the timed iterations of the")
    w("nanoseconds-per-entry tables. The code it times is this release build's; the ratios of")
    w("the targets come from `bench/paired.cpp`, which does not use it.")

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
        cmd = shlex.split(r["command"])[0].split("/")[-1]
        w(f"| {n:,} | `{cmd}` | {r['mean'] * 1e3:.1f} | {r['stddev'] * 1e3:.1f} | "
          f"{r['min'] * 1e3:.1f}–{r['max'] * 1e3:.1f} | {r['mean'] / ls:.2f} |")
# hyperfine's warnings, each said once, with what they mean here.
warned = {}
for n in sorted({a.big, a.huge}):
    path = os.path.join(a.results, f"tools.{n}.log")
    for line in open(path) if os.path.exists(path) else []:
        if line.startswith("Warning:"):
            warned.setdefault(line.split(".")[0].strip(), []).append(f"{n:,}")
for warning, at in warned.items():
    w(f"\nhyperfine said \"{warning}\" at N = {', '.join(at)}.")
    if "outlier" in warning:
        w("It suggests a warm-up, which is given (`--warmup 2`): the outliers are runs that the")
        w("machine delayed, and the min–max column shows them.")
    w("These timings are shown, not judged.")
open(a.markdown, "w").write("\n".join(out) + "\n")

with open(a.plot_data, "w") as f:
    f.write("# N " + " ".join(variants) + " " + " ".join(f"{v}/readdir" for v in variants) + "\n")
    for n in sizes:
        if n == 0:
            continue  # no place on a log axis
        vals = [fmt(ns.get((v, n)), ".3f") for v in variants] + [fmt(ratio(v, n), ".4f") for v in variants]
        f.write(f"{n + 2} " + " ".join(x.replace("–", "NaN") for x in vals) + "\n")
