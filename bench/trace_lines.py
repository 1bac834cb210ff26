#!/usr/bin/env python3
"""Splits a press at the kernel's own steps on the two pseudo-terminal lines, with the kernel's
scheduler and work-queue trace events (tracefs; needs root).

  trace_lines.py [--program engine|relay] [--presses N] [--pause SECONDS] [--data-parent DIR]
                 [--keep FILE]

--program engine runs the latency scenario of engine_bench.py (one Switch input, one RTD output,
40 display positions, about 2.5 s between presses); --program relay runs line_floor.py's relay,
the least program between the same lines, with --pause SECONDS (default 2.5) plus a random 0 to
0.05 s between presses. While it runs, the events sched_waking, sched_switch,
workqueue_queue_work and workqueue_execute_start are recorded with the trace clock "mono"
(CLOCK_MONOTONIC, the clock of the harness's stamps and of the engine's trace points); the
settings found are put back at the end.

A byte written to one side of a pseudo-terminal reaches the reader of the other side through the
kernel's worker: the write queues flush_to_ldisc on the unbound work queue, a kworker thread runs
it and wakes the reader. Every press is followed through these points:

  queue-in       the harness's write of the switch frame queued the worker (line in)
  worker-in      the worker started
  woken          it woke a thread of the program (sched_waking)
  runs           that thread got its processor (sched_switch)
  queue-out      a thread of the program queued the worker with the picture (line out)
  worker-out     the worker started
  harness-woken  it woke the harness
  harness-runs   the harness got its processor
  stx            the harness's stamp of the read that brought the picture's first byte

Printed: p50/p90/p99 of every segment, the whole press (queue-in -> stx), the program's share
(runs -> queue-out) and the lines' (the rest), and how often a worker or a woken thread had to
wake a sleeping processor first (the processor ran its idle task right before). A table on
standard error, one JSON object on standard output.
"""

import argparse
import bisect
import collections
import json
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engine_bench as eb  # noqa: E402
import line_floor  # noqa: E402
from trace_press import summary  # noqa: E402

TRACEFS = "/sys/kernel/tracing"
EVENTS = [
    "sched/sched_waking",
    "sched/sched_switch",
    "workqueue/workqueue_queue_work",
    "workqueue/workqueue_execute_start",
]
POINTS = ["queue-in", "worker-in", "woken", "runs", "queue-out", "worker-out", "harness-woken",
          "harness-runs", "stx"]
# How far before the harness's stamp of its write the write can have queued the worker.
EARLY_NS = 2_000_000

# "<comm>-<pid> [<cpu>] <flags> <seconds>: <event>: <fields>"
LINE = re.compile(r"^\s*(.+)-(\d+)\s+\[(\d+)\]\s+\S+\s+(\d+)\.(\d+): (\w+): (.*)$")
FIELD = re.compile(r"(\w+)=(\S+)")
STRUCT = re.compile(r"work struct[= ](\S+?):?\s")


class TraceFs:
    """Turns the events on with the mono clock; puts back what it found on exit."""

    def __init__(self, buffer_kb):
        self.buffer_kb = buffer_kb
        self.saved = {}

    def _path(self, name):
        return os.path.join(TRACEFS, name)

    def _read(self, name):
        with open(self._path(name)) as f:
            return f.read().strip()

    def _write(self, name, value):
        with open(self._path(name), "w") as f:
            f.write(value)

    def __enter__(self):
        if not os.access(self._path("trace"), os.W_OK):
            raise SystemExit("trace_lines.py needs a writable %s (root, tracefs mounted)" % TRACEFS)
        clock = self._read("trace_clock")
        self.saved["trace_clock"] = re.search(r"\[(\w+)\]", clock).group(1)
        self.saved["buffer_size_kb"] = self._read("buffer_size_kb").split()[0]
        self.saved["tracing_on"] = self._read("tracing_on")
        for e in EVENTS:
            self.saved["events/%s/enable" % e] = self._read("events/%s/enable" % e)
        self._write("tracing_on", "0")
        self._write("trace", "")
        self._write("trace_clock", "mono")
        self._write("buffer_size_kb", str(self.buffer_kb))
        for e in EVENTS:
            self._write("events/%s/enable" % e, "1")
        self._write("tracing_on", "1")
        return self

    def stop_and_read(self, keep=None):
        self._write("tracing_on", "0")
        with open(self._path("trace")) as f:
            text = f.read()
        if keep:
            with open(keep, "w") as f:
                f.write(text)
        return text

    def __exit__(self, *exc):
        self._write("tracing_on", "0")
        self._write("trace", "")
        for name, value in self.saved.items():
            if name != "tracing_on":
                self._write(name, value)
        self._write("tracing_on", self.saved["tracing_on"])
        return False


def parse(text):
    """[(ns, pid, cpu, event, fields dict, work struct or None)] in the order of time."""
    events = []
    lost = 0
    for line in text.splitlines():
        if "LOST" in line and line.startswith("CPU:"):
            lost += 1
        m = LINE.match(line)
        if not m:
            continue
        comm, pid, cpu, sec, frac, name, rest = m.groups()
        ns = int(sec) * 1_000_000_000 + int(frac.ljust(9, "0")[:9])
        fields = dict(FIELD.findall(rest))
        fields["comm"] = comm
        s = STRUCT.search(rest + " ")
        if "flush_to_ldisc" in rest or name.startswith("sched"):
            events.append((ns, int(pid), int(cpu), name, fields, s.group(1) if s else None))
    events.sort(key=lambda e: e[0])
    return events, lost


class Follower:
    def __init__(self, events):
        self.events = events
        self.times = [e[0] for e in events]

    def first(self, lo, hi, pred):
        i = bisect.bisect_left(self.times, lo)
        while i < len(self.events) and self.events[i][0] <= hi:
            if pred(self.events[i]):
                return self.events[i]
            i += 1
        return None

    def last(self, lo, hi, pred):
        i = bisect.bisect_right(self.times, hi) - 1
        while i >= 0 and self.events[i][0] >= lo:
            if pred(self.events[i]):
                return self.events[i]
            i -= 1
        return None

    def was_idle(self, switch):
        """Whether the processor of this switch was running its idle task right before it."""
        return switch[4].get("prev_pid") == "0"

    def press(self, written, stx, harness, program):
        pts = {}
        q_in = self.last(written - EARLY_NS, written,
                         lambda e: e[3] == "workqueue_queue_work" and e[1] == harness)
        if not q_in:
            return None
        pts["queue-in"] = q_in
        w_in = self.first(q_in[0], stx, lambda e: e[3] == "workqueue_execute_start" and e[5] == q_in[5])
        if not w_in:
            return None
        pts["worker-in"] = w_in
        woken = self.first(w_in[0], stx, lambda e: e[3] == "sched_waking" and e[1] == w_in[1]
                           and int(e[4].get("pid", -1)) in program)
        if not woken:
            return None
        pts["woken"] = woken
        tid = woken[4]["pid"]
        runs = self.first(woken[0], stx, lambda e: e[3] == "sched_switch" and e[4].get("next_pid") == tid)
        if not runs:
            return None
        pts["runs"] = runs
        # The picture: the last queueing of the worker by the program before the worker that woke
        # the harness for the STX (a regular redraw in between would otherwise be taken).
        h_woken = self.last(runs[0], stx, lambda e: e[3] == "sched_waking" and int(e[4].get("pid", -1)) == harness)
        if not h_woken:
            return None
        w_out = self.last(runs[0], h_woken[0], lambda e: e[3] == "workqueue_execute_start" and e[1] == h_woken[1])
        if not w_out:
            return None
        q_out = self.last(runs[0], w_out[0], lambda e: e[3] == "workqueue_queue_work" and e[5] == w_out[5]
                          and e[1] in program)
        if not q_out:
            return None
        pts["queue-out"], pts["worker-out"], pts["harness-woken"] = q_out, w_out, h_woken
        h_runs = self.first(h_woken[0], stx, lambda e: e[3] == "sched_switch"
                            and int(e[4].get("next_pid", -1)) == harness)
        if not h_runs:
            return None
        pts["harness-runs"] = h_runs
        times = {k: v[0] for k, v in pts.items()}
        times["stx"] = stx
        idle = {
            "worker-in": self.was_idle(self.first(q_in[0], w_in[0], lambda e: e[3] == "sched_switch"
                                                  and int(e[4].get("next_pid", -1)) == w_in[1]) or w_in),
            "program": self.was_idle(runs),
            "worker-out": self.was_idle(self.first(q_out[0], w_out[0], lambda e: e[3] == "sched_switch"
                                                   and int(e[4].get("next_pid", -1)) == w_out[1]) or w_out),
            "harness": self.was_idle(h_runs),
        }
        return times, idle


def analyse(events, presses, harness, program):
    f = Follower(events)
    followed = [r for r in (f.press(w, s, harness, program) for w, s in presses) if r]
    segs = collections.OrderedDict()
    for a, b in zip(POINTS, POINTS[1:]):
        segs["%s -> %s" % (a, b)] = summary([(t[b] - t[a]) / 1e3 for t, _ in followed])
    whole = [(t["stx"] - t["queue-in"]) / 1e3 for t, _ in followed]
    prog = [(t["queue-out"] - t["runs"]) / 1e3 for t, _ in followed]
    lines = [w - p for w, p in zip(whole, prog)]
    asleep = {k: sum(1 for _, i in followed if i[k]) for k in ("worker-in", "program", "worker-out", "harness")}
    return {"presses": len(presses), "followed": len(followed), "segments": segs, "whole": summary(whole),
            "program_share": summary(prog), "lines_share": summary(lines), "woke_a_sleeping_processor": asleep}


def ms(us):
    return "%.3f ms" % (us / 1e3) if us >= 1000 else "%.1f us" % us


def table(r):
    out = ["Kernel trace of %d presses (%d followed), program: %s" % (r["presses"], r["followed"], r["program"]),
           "| segment                          |     p50 |     p90 |     p99 |",
           "|----------------------------------|---------|---------|---------|"]
    rows = list(r["segments"].items()) + [("whole press (queue-in -> stx)", r["whole"]),
                                          ("the program's share (runs -> queue-out)", r["program_share"]),
                                          ("the lines' share (the rest)", r["lines_share"])]
    for name, s in rows:
        if s.get("n"):
            out.append("| %-32s | %7s | %7s | %7s |" % (name[:32], ms(s["p50_us"]), ms(s["p90_us"]), ms(s["p99_us"])))
    a = r["woke_a_sleeping_processor"]
    out.append("A sleeping processor woken first: worker in %d, program %d, worker out %d, harness %d (of %d)"
               % (a["worker-in"], a["program"], a["worker-out"], a["harness"], r["followed"]))
    if r.get("lost_events"):
        out.append("The kernel's buffer lost events on %d occasions: raise --buffer-kb" % r["lost_events"])
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--program", choices=["engine", "relay"], default="engine")
    ap.add_argument("--presses", type=int, default=40)
    ap.add_argument("--pause", type=float, default=2.5, help="relay: seconds between presses")
    ap.add_argument("--data-parent", default="/dev/shm", help="engine: where the data folder is made")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--buffer-kb", type=int, default=16384, help="the kernel's trace buffer per processor")
    ap.add_argument("--keep", help="keep the kernel's trace in this file")
    args = ap.parse_args()
    harness = os.getpid()
    with TraceFs(args.buffer_kb) as tfs:
        if args.program == "relay":
            stamps = []
            line_floor.measure(args.presses, seed=args.seed, pause=args.pause, stamps=stamps)
            program, presses = {stamps[0]}, stamps[1:]
        else:
            args.engine_args, args.window, args.floor_saves = (), False, 20
            threads = set()

            def note_threads(engine):
                threads.update(int(t) for t in os.listdir("/proc/%d/task" % engine.pid))

            run = eb.run_presses(args, before_stop=note_threads)
            program, presses = threads, run["presses"]
        text = tfs.stop_and_read(args.keep)
    events, lost = parse(text)
    r = {"benchmark": "trace-lines", "program": args.program}
    r.update(analyse(events, presses, harness, program))
    r["lost_events"] = lost
    print(table(r), file=sys.stderr)
    print(json.dumps(r))


if __name__ == "__main__":
    main()
