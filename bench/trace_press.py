#!/usr/bin/env python3
"""Splits the latency of a switch press into the engine's steps, with the engine's trace points.

  trace_press.py [--presses N] [--data-parent DIR] [--window] [--keep-trace FILE] [--seed N]

Runs the latency scenario of engine_bench.py (one Switch input, one RTD output, 40 display
positions) with ZELTEN_TRACE naming a file in the engine's environment, stops the engine with
SIGTERM (the trace is written at exit) and follows every press through the points it passed:

  written (the harness's write of the frame's last byte returned)
  -> line-read -> frame-applied -> commit-asked -> commit-taken -> save-start -> save-durable
  -> picture-prepared -> outputs-signalled -> pass-start (flash phase) -> picture-written -> line-write
  -> stx (the harness read the STX of the picture that shows the press)

Every time is CLOCK_MONOTONIC: the engine's points (clock_gettime) and the harness's stamps
(zelvenue.now_ns, clock_gettime(CLOCK_MONOTONIC)). A point that the engine does not have, or that
no press reached, is left out of the path, and the segments join the points that remain, in the
order of their times (an output that writes straight to its line has no separate line-write after
picture-written; a write traced inside picture-written comes before it). Printed: per segment
p50/p90/p99, the whole latency, the save that covered each press and the engine's overhead
(latency minus that save's save-start to save-durable), the threads the path crossed and the
hand-offs between them; JSON on standard output, a table on standard error. The save floor of
engine_bench.py is measured in the same data folder too.

ZELTEN_BUILD chooses the build (for instance the base build, which has the same points).
"""

import argparse
import collections
import json
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engine_bench as eb  # noqa: E402
import zelvenue as zv  # noqa: E402  (engine_bench put tests/support on the path)

# The stages of a press in the order the design of the base build passes them; a point a press
# did not reach is left out.
STAGES = [
    "written",
    "line-read",
    "frame-applied",
    "commit-asked",
    "commit-taken",
    "save-start",
    "save-durable",
    "picture-prepared",
    "outputs-signalled",
    "pass-start",
    "picture-written",
    "line-write",
    "stx",
]
ENGINE_STAGES = STAGES[1:-1]
# How far before the harness's stamp of the write the engine can have read the bytes already.
EARLY_NS = 200_000_000
# How long after the STX arrived the output's thread may trace that it handed the picture over.
LATE_NS = 50_000_000


def read_trace(path):
    """[(ns, tid, name, arg)] sorted by time (a fifth field, the processor, is left out here)."""
    events = []
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) not in (4, 5):
                continue
            events.append((int(parts[0]), int(parts[1]), parts[2], int(parts[3])))
    events.sort()
    return events


class Trace:
    def __init__(self, events):
        self.by_name = collections.defaultdict(list)
        for e in events:
            self.by_name[e[2]].append(e)
        self.names = sorted(self.by_name)
        self.saves = self._pair_saves()

    def _pair_saves(self):
        """(save-start, save-durable) of every save that became durable: the next save-durable on
        the thread of the start, before that thread starts another save."""
        per_thread = collections.defaultdict(list)
        for e in self.by_name.get("save-start", []) + self.by_name.get("save-durable", []):
            per_thread[e[1]].append(e)
        saves = []
        for events in per_thread.values():
            events.sort()
            start = None
            for e in events:
                if e[2] == "save-start":
                    start = e
                elif start is not None:
                    saves.append((start, e))
                    start = None
        saves.sort()
        return saves

    def first(self, name, lo, hi, pred=None):
        for e in self.by_name.get(name, []):
            if e[0] < lo:
                continue
            if e[0] > hi:
                return None
            if pred is None or pred(e):
                return e
        return None

    def last(self, name, lo, hi, pred=None):
        found = None
        for e in self.by_name.get(name, []):
            if e[0] < lo:
                continue
            if e[0] > hi:
                break
            if pred is None or pred(e):
                found = e
        return found

    def press(self, written, stx):
        """The points of one press, {stage: event}, and the save that covered it (or None)."""
        lo = written - EARLY_NS
        got = {}
        first_read = self.first("line-read", lo, stx)
        if first_read is None:
            return got, None
        t0 = first_read[0]
        for name in ("frame-applied", "outputs-signalled"):
            e = self.first(name, t0, stx)
            if e is not None:
                got[name] = e
        # The read that completed the frame: the last one before the engine acted on it.
        acted = [e[0] for e in got.values()] + [s[0][0] for s in self.saves if t0 <= s[0][0] <= stx][:1]
        got["line-read"] = self.last("line-read", t0, min(acted) if acted else stx)
        # The save that covered the press began after the frame was read and became durable
        # before the flash was signalled (a flash is signalled after the save that covers it):
        # with several, the last one before the signal; without a signal point, the first.
        signalled = got.get("outputs-signalled")
        bound = signalled[0] if signalled else stx
        candidates = [s for s in self.saves if s[0][0] >= got["line-read"][0] and s[1][0] <= bound]
        save = None
        if candidates:
            save = candidates[-1] if signalled else candidates[0]
            got["save-start"], got["save-durable"] = save
            # The hand-over to the commit thread: the input's request after the frame, and the
            # commit thread's take of it, before that save began.
            applied = got.get("frame-applied")
            if applied is not None:
                asked = self.first("commit-asked", applied[0], save[0][0])
                if asked is not None:
                    got["commit-asked"] = asked
                    taken = self.first("commit-taken", asked[0], save[0][0])
                    if taken is not None:
                        got["commit-taken"] = taken
        # The flash pass after the save (the signal can be traced after the output already woke).
        after = max(got[name][0] for name in ("line-read", "save-durable") if name in got)
        flash = self.first("pass-start", after, stx, lambda e: e[3] == 1)
        # The flash picture drawn ahead of the covering save (picture-prepared of its generation),
        # written when the save was durable (or when it was drawn, if that came later): its write
        # is then the first after both, before the flash pass (which only does the bookkeeping).
        ahead = None
        if save is not None:
            # Of the save's own generation; it can be drawn before the save's disk work begins
            # (the decode is handed over first).
            ahead = self.first("picture-prepared", got["line-read"][0], stx, lambda e: e[3] == save[0][3])
        write = None
        anchor = None
        if ahead is not None:
            # On the path when it came after the save's end; before it, the save was the longer
            # of the two and the picture is listed off the path.
            got["picture-prepared" if ahead[0] >= after else "off:picture-prepared"] = ahead
            anchor = max(after, ahead[0])
            write = self.first("line-write", anchor, stx)
            if write is not None and flash is not None and flash[0] < write[0]:
                write = None  # not written ahead: the flash pass drew it after all
        if flash is not None and (write is None or flash[0] < write[0]):
            got["pass-start"] = flash
        if write is None:
            if flash is None:
                return got, save
            anchor = flash[0]
            # The bytes reaching the line: the first write after the flash pass began (by the
            # line's own thread, possibly before the output's thread traced picture-written, or
            # by the output's thread inside its write).
            write = self.first("line-write", flash[0], stx)
        elif flash is not None and flash[0] > write[0]:
            got["off:pass-start"] = flash  # the flash pass after the picture: bookkeeping only
        if write is not None:
            got["line-write"] = write
        # The output's thread can trace its picture after the line's thread wrote it, and even
        # after the harness read it.
        late = stx + LATE_NS
        on = write[1] if write is not None else (flash[1] if flash is not None else None)
        picture = self.first("picture-written", anchor, late, lambda e: e[1] == on)
        if picture is None:
            picture = self.first("picture-written", anchor, late)
        if picture is not None:
            got["picture-written"] = picture
        return got, save


def path_of(points):
    """The longest chain of points in the designed order (STAGES) whose times do not decrease:
    the path of the press. The rest are off it (a point traced after the step it stands for was
    already passed on, such as a decode traced after the save and signal it made)."""
    n = len(points)
    best = [1] * n
    prev = [-1] * n
    for i in range(n):
        for j in range(i):
            # ">=": of two chains as long, the one through the later stage (a signal traced after
            # the output woke, a picture traced after its line wrote it: the earlier is kept).
            if points[j][0] <= points[i][0] and best[j] + 1 >= best[i] and (best[j] + 1 > best[i] or j > prev[i]):
                best[i], prev[i] = best[j] + 1, j
    i = max(range(n), key=lambda k: (best[k], k))
    chain = []
    while i >= 0:
        chain.append(points[i])
        i = prev[i]
    chain.reverse()
    return chain, [p for p in points if p not in chain]


def summary(values):
    values = sorted(values)
    if not values:
        return {"n": 0}
    return {
        "n": len(values),
        "p50_us": round(eb.percentile(values, 50), 1),
        "p90_us": round(eb.percentile(values, 90), 1),
        "p99_us": round(eb.percentile(values, 99), 1),
        "min_us": round(values[0], 1),
        "max_us": round(values[-1], 1),
    }


def analyse(presses, events, thread_names):
    trace = Trace(events)
    segments = collections.OrderedDict()
    totals, overheads, save_times, threads_crossed, handoffs = [], [], [], [], []
    inside, inside_own = [], []  # line-read -> line-write, and that minus the save
    paths = collections.Counter()
    labels = {}  # tid -> "A (name)", in the order the threads first appear on a path
    missing = collections.Counter()
    off_path = {}
    unmatched = 0
    for written, stx in presses:
        got, save = trace.press(written, stx)
        if not got:
            unmatched += 1
            continue
        for stage in ENGINE_STAGES:
            if stage not in got and "off:" + stage not in got:
                missing[stage] += 1
        # (time, stage, thread) in the designed order of the stages.
        points = [(written, "written", None)]
        points += [(got[s][0], s, got[s][1]) for s in ENGINE_STAGES if s in got]
        points.append((stx, "stx", None))
        points, off = path_of(points)
        for a, b in zip(points, points[1:]):
            key = "%s -> %s" % (a[1], b[1])
            segments.setdefault(key, []).append((b[0] - a[0]) / 1e3)
        for p in off:
            off_path.setdefault(p[1], []).append((p[0] - written) / 1e3)
        # Points the matching put off the path itself: a picture drawn ahead before the save
        # ended, and the flash pass that only did the bookkeeping of a picture written ahead.
        for key, e in got.items():
            if key.startswith("off:"):
                off_path.setdefault(key[4:], []).append((e[0] - written) / 1e3)
        total = (stx - written) / 1e3
        totals.append(total)
        # The engine alone, without the two lines: from the read of the press's bytes to the
        # write of the picture that shows it.
        span = None
        if "line-read" in got and "line-write" in got:
            span = (got["line-write"][0] - got["line-read"][0]) / 1e3
            inside.append(span)
        if save is not None:
            own = (save[1][0] - save[0][0]) / 1e3
            save_times.append(own)
            overheads.append(total - own)
            if span is not None:
                inside_own.append(span - own)
        tids = [p[2] for p in points if p[2] is not None]
        threads_crossed.append(len(set(tids)))
        handoffs.append(sum(1 for x, y in zip(tids, tids[1:]) if x != y))
        # The path by thread: each run of points on one thread, named by that thread.
        runs = []
        for _, stage, tid in points:
            if tid is None:
                continue
            if runs and runs[-1][0] == tid:
                runs[-1][2].append(stage)
            else:
                if tid not in labels:
                    labels[tid] = "%s (%s)" % (chr(ord("A") + len(labels) % 26), thread_names.get(tid, "?"))
                runs.append((tid, labels[tid], [stage]))
        paths[" | ".join("%s: %s" % (n, ", ".join(s)) for _, n, s in runs)] += 1
    return {
        "presses": len(presses),
        "matched": len(presses) - unmatched,
        "points_in_trace": trace.names,
        "points_missing": dict(missing),
        "segments": [dict(segment=k, **summary(v)) for k, v in sorted(segments.items(), key=segment_order)],
        "off_path_from_written": [dict(point=k, **summary(v)) for k, v in off_path.items()],
        "total": summary(totals),
        "save": summary(save_times),
        "overhead": summary(overheads),
        "inside": summary(inside),
        "inside_beyond_save": summary(inside_own),
        "threads_crossed": summary_int(threads_crossed),
        "handoffs": summary_int(handoffs),
        "paths": [{"presses": n, "path": p} for p, n in paths.most_common()],
        "path_threads": {label: tid for tid, label in labels.items()},
    }


def segment_order(item):
    a, b = item[0].split(" -> ")
    return STAGES.index(a), STAGES.index(b)


def summary_int(values):
    if not values:
        return {"n": 0}
    c = collections.Counter(values)
    return {"n": len(values), "min": min(values), "max": max(values), "most": c.most_common(1)[0][0]}


def thread_names_of(pid):
    names = {}
    try:
        for t in os.listdir("/proc/%d/task" % pid):
            try:
                with open("/proc/%d/task/%s/comm" % (pid, t)) as f:
                    names[int(t)] = f.read().strip()
            except OSError:
                pass
    except OSError:
        pass
    return names


def table(r):
    lines = []
    lines.append(
        "Trace of %d presses (%d followed), saves on %s, build %s"
        % (r["presses"], r["matched"], r["filesystem"], r["build"])
    )
    rows = [(s["segment"], s) for s in r["segments"]]
    rows += [("whole press (written -> stx)", r["total"]), ("the covering save's own time", r["save"]),
             ("engine overhead (whole press minus that save)", r["overhead"])]
    if "inside" in r:  # a result file of an earlier run may lack them
        rows += [("in the engine (line-read -> line-write)", r["inside"]),
                 ("in the engine, minus the save", r["inside_beyond_save"])]
    w = max(len(a) for a, _ in rows)
    lines.append("| %-*s | presses |     p50 |     p90 |     p99 |" % (w, "segment"))
    lines.append("|%s|---------|---------|---------|---------|" % ("-" * (w + 2)))
    for name, s in rows:
        if not s.get("n"):
            lines.append("| %-*s | %7d |       - |       - |       - |" % (w, name, 0))
            continue
        lines.append(
            "| %-*s | %7d | %7s | %7s | %7s |"
            % (w, name, s["n"], ms(s["p50_us"]), ms(s["p90_us"]), ms(s["p99_us"]))
        )
    fl = r["floor"]
    lines.append(
        "Save floor (%d saves of %d bytes, %s): p50 %s, p99 %s"
        % (fl["saves"], fl["bytes"], fl["filesystem"], ms(fl["p50_us"]), ms(fl["p99_us"]))
    )
    tc, ho = r["threads_crossed"], r["handoffs"]
    if tc.get("n"):
        lines.append(
            "Engine threads a press crossed: %d (min %d, max %d); hand-offs between them: %d (min %d, max %d)"
            % (tc["most"], tc["min"], tc["max"], ho["most"], ho["min"], ho["max"])
        )
    for p in r["off_path_from_written"]:
        lines.append(
            "Off the path (after the step it stands for had passed the press on): %s, %d presses, "
            "p50 %s after the write" % (p["point"], p["n"], ms(p["p50_us"]))
        )
    for p in r["paths"][:3]:
        lines.append("Path of %d presses: %s" % (p["presses"], p["path"]))
    if r["points_missing"]:
        lines.append("Points some presses did not reach: %s" % ", ".join(
            "%s (%d)" % kv for kv in sorted(r["points_missing"].items())))
    return "\n".join(lines)


def ms(us):
    return "%.3f ms" % (us / 1e3) if us >= 100 or us <= -100 else "%.1f us" % us


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    eb.add_latency_arguments(parser)
    parser.add_argument(
        "--keep-trace", help="keep the engine's trace in this file (and the harness's stamps in FILE.presses)"
    )
    parser.add_argument("--again", metavar="FILE", help="follow the presses of a kept trace again, without a run")
    args = parser.parse_args()
    if args.again:
        with open(args.again + ".presses") as f:
            kept = json.load(f)
        r = {"benchmark": "trace-press", "build": kept["build"], "filesystem": kept["filesystem"]}
        r.update(analyse([tuple(p) for p in kept["presses"]], read_trace(args.again),
                         {int(k): v for k, v in kept["threads"].items()}))
        r["floor"], r["window"] = kept["floor"], kept["window"]
        print(table(r), file=sys.stderr)
        print(json.dumps(r))
        return
    args.presses = max(1, args.presses)
    if args.keep_trace:
        trace_path = os.path.abspath(args.keep_trace)
        if os.path.exists(trace_path):
            os.unlink(trace_path)
    else:
        fd, trace_path = tempfile.mkstemp(prefix="zelten-trace-", suffix=".txt")
        os.close(fd)
        os.unlink(trace_path)
    names = {}
    try:
        run = eb.run_presses(
            args, env={"ZELTEN_TRACE": trace_path}, before_stop=lambda e: names.update(thread_names_of(e.pid))
        )
        if not os.path.exists(trace_path):
            raise SystemExit("the engine wrote no trace to %s (a build without trace points?)" % trace_path)
        events = read_trace(trace_path)
        if args.keep_trace:
            with open(args.keep_trace + ".presses", "w") as f:
                json.dump({"build": os.path.abspath(zv.build_dir()), "filesystem": run["filesystem"],
                           "presses": run["presses"], "threads": names, "floor": run["floor"],
                           "window": bool(args.window)}, f)
    finally:
        if not args.keep_trace and os.path.exists(trace_path):
            os.unlink(trace_path)
    r = {"benchmark": "trace-press", "build": os.path.abspath(zv.build_dir()), "filesystem": run["filesystem"]}
    r.update(analyse(run["presses"], events, names))
    r["floor"] = run["floor"]
    r["window"] = bool(args.window)
    print(table(r), file=sys.stderr)
    print(json.dumps(r))


if __name__ == "__main__":
    main()
