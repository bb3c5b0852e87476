#!/usr/bin/env python3
"""Folds the figure files of several bench runs into one table and one JSON file.

Usage: bench_table.py [--machine MACHINE.json] OUT.json RUN_FILE...  (each RUN_FILE holds the
JSON lines of one process run, written by bench/support/Figures.h; MACHINE.json what
scripts/bench.sh noted about the machine and its load). Within a run the last report of a
figure counts; across runs each figure is the median, with the spread (max - min) / median
beside it. A goal a median misses reads "missed".
bench_table.py --markdown build/bench.json prints the folded table as Markdown;
bench_table.py --doc docs/performance.md build/bench.json writes it, with the machine's line and
each figure's configuration, between the page's two "figures from make bench" markers.
"""
import json
import statistics
import sys


def spread(xs):
    m = statistics.median(xs)
    return (max(xs) - min(xs)) / abs(m) if m else 0.0


def fmt(x):
    if x == 0:
        return "0"
    a = abs(x)
    if a >= 1000:
        return f"{x:,.0f}"
    if a >= 100:
        return f"{x:.0f}"
    if a >= 10:
        return f"{x:.1f}"
    if a >= 0.1:
        return f"{x:.2f}"
    return f"{x:.3g}"


def fold(run_files):
    order, samples = [], {}
    for path in run_files:
        last = {}
        with open(path) as f:
            for line in f:
                line = line.strip()
                if line:
                    fig = json.loads(line)
                    last[(fig["benchmark"], fig["measure"])] = fig
        for key, fig in last.items():
            if key not in samples:
                order.append(key)
                samples[key] = []
            samples[key].append(fig)

    figures = []
    for key in order:
        runs = samples[key]
        first = runs[-1]
        values = [r["value"] for r in runs]
        baselines = [r["baseline"] for r in runs]
        ratios = [r["value"] / r["baseline"] for r in runs if r["baseline"]]
        fig = {
            "benchmark": key[0], "measure": key[1], "unit": first["unit"], "runs": len(runs),
            "value": statistics.median(values), "value_spread": spread(values),
            "baseline": statistics.median(baselines), "baseline_name": first.get("baseline_name", ""),
            "ratio": statistics.median(ratios) if ratios else None,
            "ratio_spread": spread(ratios) if ratios else None,
            "configuration": first.get("configuration", ""),
        }
        goal = first.get("goal")
        fig["goal"] = goal
        if goal:
            x = fig["ratio"] if goal["on"] == "ratio" else fig["value"]
            fig["met"] = x is not None and (x <= goal["limit"] if goal["op"] == "<=" else x >= goal["limit"])
        else:
            fig["met"] = None
        figures.append(fig)
    return figures


def rows_of(figures):
    rows = [("benchmark", "measure", "value", "baseline", "ratio", "goal", "met")]
    for g in figures:
        unit = f" {g['unit']}" if g["unit"] else ""
        value = f"{fmt(g['value'])}{unit} ±{g['value_spread'] * 50:.0f}%"
        base = f"{fmt(g['baseline'])}{unit} {g['baseline_name']}".strip() if g["baseline"] else "-"
        ratio = f"{fmt(g['ratio'])} ±{g['ratio_spread'] * 50:.0f}%" if g["ratio"] is not None else "-"
        goal = g["goal"]
        goal_text = f"{goal['on']} {goal['op']} {fmt(goal['limit'])}" if goal else "-"
        met = "-" if g["met"] is None else ("yes" if g["met"] else "missed")
        rows.append((g["benchmark"], g["measure"], value, base, ratio, goal_text, met))
    return rows


BEGIN = "<!-- figures from make bench: begin -->"
END = "<!-- figures from make bench: end -->"


def markdown(figures):
    lines = []
    for n, r in enumerate(rows_of(figures)):
        lines.append("| " + " | ".join(c.replace("|", "/") for c in r) + " |")
        if n == 0:
            lines.append("|" + "---|" * len(r))
    return lines


def machine_line(m, runs):
    if not m:
        return f"Medians of {runs} runs; ± is half the spread (max - min) over the median."
    return (f"Measured {m['date']} at commit {m['commit']} on {m['cores']} cores ({m['cpu']}), "
            f"{m['build']} build; load average {m['load_start']} when the run began and "
            f"{m['load_end']} when it ended (1, 5 and 15 minutes). Medians of {runs} runs; ± is half "
            f"the spread (max - min) over the median. A busy machine widens the spread and moves "
            f"times, not ratios: compare ratios between runs.")


def write_doc(doc_path, bench):
    figures = bench["figures"]
    runs = max((g["runs"] for g in figures), default=0)
    block = [BEGIN, "", machine_line(bench.get("machine"), runs), ""] + markdown(figures)
    configs = [(g["benchmark"], g["measure"], g["configuration"]) for g in figures if g.get("configuration")]
    if configs:
        block += ["", "What each figure with a configuration measured:", ""]
        block += [f"- {b}, {m}: {c}" for b, m, c in configs]
    block += ["", END]
    with open(doc_path) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"{doc_path} has no '{BEGIN}' ... '{END}' markers")
    head, rest = text.split(BEGIN, 1)
    tail = rest.split(END, 1)[1]
    with open(doc_path, "w") as f:
        f.write(head + "\n".join(block) + tail)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--markdown":
        with open(sys.argv[2]) as f:
            print("\n".join(markdown(json.load(f)["figures"])))
        return
    if len(sys.argv) == 4 and sys.argv[1] == "--doc":
        with open(sys.argv[3]) as f:
            write_doc(sys.argv[2], json.load(f))
        return

    args = sys.argv[1:]
    machine = None
    if len(args) >= 2 and args[0] == "--machine":
        with open(args[1]) as f:
            machine = json.load(f)
        args = args[2:]
    out_path, run_files = args[0], args[1:]
    figures = fold(run_files)
    with open(out_path, "w") as f:
        json.dump({"machine": machine, "figures": figures}, f, indent=1)
        f.write("\n")
    rows = rows_of(figures)
    widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
    for n, r in enumerate(rows):
        print("  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip())
        if n == 0:
            print("  ".join("-" * w for w in widths))
    runs = max((g["runs"] for g in figures), default=0)
    print()
    print(machine_line(machine, runs))


if __name__ == "__main__":
    main()
