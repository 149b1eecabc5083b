#!/usr/bin/env python3
"""Prints one table of the benchmark figures beside their references and
budgets, from the JSON files scripts/bench.sh has the suites write."""
import json
import pathlib
import sys


def load(folder):
    """{suite: {run name: {field: value}}}, medians where there are some."""
    runs = {}
    for path in sorted(pathlib.Path(folder).glob("*.json")):
        try:
            data = json.loads(path.read_text())
        except (OSError, ValueError):
            continue
        suite = {}
        for b in data.get("benchmarks", []):
            name = "/".join(p for p in b.get("run_name", b["name"]).split("/")
                            if not p.startswith(("real_time", "manual_time", "iterations:",
                                                 "repeats:", "min_time:")))
            if b.get("error_occurred"):
                continue
            if b.get("run_type") == "aggregate":
                if b.get("aggregate_name") != "median":
                    continue
                suite[name] = dict(b, median=True)
            elif not suite.get(name, {}).get("median"):
                suite[name] = b  # a single run stands for itself
        runs[path.stem] = suite
    return runs


def ms(b, field="real_time"):
    if b is None or field not in b:
        return None
    v = float(b[field])
    if field in ("real_time", "cpu_time"):
        v *= {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b.get("time_unit", "ns")]
    return v


def main(folder):
    runs = load(folder)

    def get(suite, name, field="real_time"):
        return ms(runs.get(suite, {}).get(name), field)

    rows = []

    def row(what, ours, ref=None, unit="ms", budget=None, ratio_budget=None, ratio=None,
            ref_label=""):
        """budget: most allowed of ours; ratio_budget: most allowed of ours/ref."""
        if ratio is None and ours is not None and ref and not ref_label:
            ratio = ours / ref
        if ours is None:
            met = "not run"
        elif budget is not None:
            met = "met" if ours <= budget else "NOT MET"
        elif ratio_budget is not None and ratio is not None:
            met = "met" if ratio <= ratio_budget else "NOT MET"
        else:
            met = "-"
        fmt = (lambda v: "-" if v is None else f"{v:,.1f} {unit}")
        limit = (f"≤ {budget:,.0f} {unit}" if budget is not None
                 else f"≤ {ratio_budget:g}x" if ratio_budget is not None else "-")
        reference = fmt(ref) + (f" {ref_label}" if ref_label and ref is not None else "")
        rows.append((what, fmt(ours), reference, "-" if ratio is None else f"{ratio:.2f}x",
                     limit, met))

    for n in (10000, 100000):
        row(f"wire decode, {n:,} rows (vs simdjson parse)",
            get("bench_codec", f"BM_DecodeTable/{n}"), get("bench_codec", f"BM_SimdjsonParse/{n}"),
            ratio_budget=4, ratio=get("bench_codec", f"BM_DecodeOverParse/{n}", "ratio"))
    for n, budget in ((1000, None), (10000, 150), (100000, 1500)):
        row(f"search end to end, {n:,} rows (vs raw loopback)",
            get("bench_searchstages", f"BM_7_EndToEnd/{n}"),
            get("bench_searchstages", f"BM_3_RawLoopbackTransfer/{n}"), budget=budget)
        # Client and server take turns: their CPU time is the wall time of an
        # otherwise idle machine, which a shared one cannot show.
        row(f"  the same, CPU time of client and server threads",
            get("bench_searchstages", f"BM_7_EndToEnd/{n}", "cpu_ms"), budget=budget)
    kinds = ((0, "3-letter text"), (1, "part number prefix"), (2, "OEM number"))
    for kind, label in kinds:
        row(f"server query over 200,000 items, {label} (vs previous query)",
            get("bench_serverquery", f"BM_SearchStock/{kind}/2000"),
            get("bench_serverquery", f"BM_PreviousQuery/{kind}/2000"),
            budget=100 if kind == 0 else None)
    stall = runs.get("bench_responsiveness", {}).get("BM_SearchFillStall")
    row("longest UI stall while 100,000 rows load", ms(stall), 5, budget=50, ref_label="beat")
    row("final grid attach of 100,000 rows", ms(stall, "attach_ms"), budget=100)
    row("longest UI stall while the ticker scrolls",
        get("bench_responsiveness", "BM_TickerScrollStall"), 5, budget=50, ref_label="beat")
    row("process start to login window shown (vs bare Qt window)",
        get("bench_startup", "BM_StartToLoginShown"),
        get("bench_startup", "BM_StartToWindowShown_BareQt"), budget=500)
    row("login to main window usable", get("bench_startup", "BM_LoginToMainUsable"))
    row("quick order: 200 pasted part numbers looked up",
        get("bench_quickorder", "BM_Paste200UntilResolved"))
    row("quick order: 200 lines into the basket, basket shown",
        get("bench_quickorder", "BM_SendToBasket200UntilShown"))
    keys = runs.get("bench_quickorder", {}).get("BM_KeysForOnePartNumber")
    row("quick order: keys for one part number with its quantity (vs its characters)",
        ms(keys, "keys"), ms(keys, "code_chars"), unit="keys",
        budget=None if keys is None else ms(keys, "code_chars") + 3, ref_label="characters")
    memory = runs.get("bench_responsiveness", {}).get("BM_PeakMemory100k")
    row("client memory for 100,000 rows, peak above idle (vs idle size)",
        ms(memory, "above_idle_MB"), ms(memory, "idle_MB"), unit="MB", budget=150,
        ref_label="idle")

    header = ("measure", "ours (median)", "reference", "ratio", "budget", "")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    print("\nSummary (medians of this run; references measured in the same run)\n")
    print(line(header))
    print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    for r in rows:
        print(line(r))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build-release/bench-results")
