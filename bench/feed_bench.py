#!/usr/bin/env python3
"""The live feed's cost and speed, with the real program and a real Mosquitto broker.

  feed_bench.py compare    [--frames-per-input N] [--presses N] [--runs R]
  feed_bench.py subscriber [--presses N]

compare: eight inputs at full rate (engine_bench.py throughput) and the press-to-board latency
(engine_bench.py latency), each with the feed off and on (a broker on loopback, one subscriber
reading everything); prints both and the ratios on / off.
subscriber: the time from a court frame written on an input to the court's new message at a
subscriber of the broker (p50, p99).

Each prints one JSON object on standard output.
"""

import argparse
import json
import os
import pwd
import random
import select
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import engine_bench as eb  # noqa: E402
import zelvenue as zv  # noqa: E402


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Broker:
    """mosquitto on a free loopback port, and mosquitto_sub reading the whole venue."""

    def __init__(self, folder):
        self.port = free_port()
        conf = os.path.join(folder, "mosquitto.conf")
        with open(conf, "w") as f:
            f.write("user %s\npersistence false\nallow_anonymous true\n" % pwd.getpwuid(os.geteuid()).pw_name)
            f.write("listener %d 127.0.0.1\n" % self.port)
        self.proc = subprocess.Popen(["mosquitto", "-c", conf], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                break
            except OSError:
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise RuntimeError("mosquitto did not start")
                time.sleep(0.02)
        self.sub = subprocess.Popen(
            ["mosquitto_sub", "-p", str(self.port), "-t", "zeltennis/#", "-v", "-q", "1"],
            stdout=subprocess.PIPE,
        )
        self.buf = b""

    def address(self):
        return "127.0.0.1:%d" % self.port

    def next_message(self, topic, deadline_ns):
        """(arrival ns, payload) of the next message on topic, or None at the deadline."""
        fd = self.sub.stdout.fileno()
        want = topic.encode() + b" "
        while True:
            while b"\n" in self.buf:
                line, self.buf = self.buf.split(b"\n", 1)
                if line.startswith(want):
                    return self.arrival, line[len(want):]
            left = (deadline_ns - time.perf_counter_ns()) / 1e9
            if left <= 0:
                return None
            r, _, _ = select.select([fd], [], [], left)
            if r:
                self.buf += os.read(fd, 65536)
                self.arrival = time.perf_counter_ns()

    def stop(self):
        for p in (self.sub, self.proc):
            if p.poll() is None:
                p.terminate()
                p.wait(10)


def compare(args):
    runs = {"off": [], "on": []}
    for _ in range(args.runs):
        for mode in ("off", "on"):
            with tempfile.TemporaryDirectory() as folder:
                broker = Broker(folder) if mode == "on" else None
                try:
                    ns = argparse.Namespace(
                        frames_per_input=args.frames_per_input,
                        presses=args.presses,
                        seed=1,
                        data_parent=args.data_parent,
                        engine_args=("--feed", broker.address()) if broker else (),
                    )
                    t = eb.throughput(ns)
                    lat = eb.latency(ns)
                finally:
                    if broker:
                        broker.stop()
            if t["errors"]:
                raise RuntimeError("feed %s: %s" % (mode, t["errors"]))
            runs[mode].append({"frames_per_s": t["frames_per_s"], "engine_cpu_s": t["engine_cpu_s"],
                               "p50_us": lat["p50_us"], "p99_us": lat["p99_us"]})

    def best(mode, key, pick):
        return pick(r[key] for r in runs[mode])

    summary = {}
    for mode in ("off", "on"):
        summary[mode] = {
            "frames_per_s": best(mode, "frames_per_s", max),
            "latency_p50_us": best(mode, "p50_us", min),
            "latency_p99_us": best(mode, "p99_us", min),
        }
    return {
        "benchmark": "feed-compare",
        "inputs": 8,
        "frames_per_input": args.frames_per_input,
        "presses": args.presses,
        "runs": runs,
        "best": summary,
        "frames_per_s_on_over_off": round(summary["on"]["frames_per_s"] / summary["off"]["frames_per_s"], 3),
        "latency_p50_on_over_off": round(summary["on"]["latency_p50_us"] / summary["off"]["latency_p50_us"], 3),
        "latency_p99_on_over_off": round(summary["on"]["latency_p99_us"] / summary["off"]["latency_p99_us"], 3),
    }


def subscriber(args):
    rng = random.Random(1)
    inp = zv.Pty()
    max_set = 9
    doc = zv.venue_json(eb.NUM_POSITIONS, inputs=[(inp.path, 1, 1)], max_set_score=max_set)
    results = []
    with tempfile.TemporaryDirectory() as folder:
        broker = Broker(folder)
        try:
            with zv.DataDir(args.data_parent) as data:
                zv.write_config(data, doc)
                engine = zv.Engine(data, args=("--feed", broker.address()))
                try:
                    topic = "zeltennis/venue/court/1"
                    # The whole venue first: every court once, retained.
                    if broker.next_message(topic, time.perf_counter_ns() + int(10e9)) is None:
                        raise RuntimeError("no court/1 message after the start")
                    for i in range(args.presses):
                        time.sleep(rng.uniform(0.02, 0.1))
                        t_written = inp.write_all(zv.switch_frame(3))  # home game, set 1
                        got = broker.next_message(topic, t_written + int(5e9))
                        if got is None:
                            raise RuntimeError("no court/1 message within 5 s of a press")
                        stamp, payload = got
                        want = eb.set_score_after(i + 1, max_set)
                        shown = json.loads(payload)["home"]["sets"][0]
                        if shown != (None if want == -1 else want):
                            raise RuntimeError("press %d: set 1 shows %r, expected %r" % (i + 1, shown, want))
                        results.append((stamp - t_written) / 1e3)
                finally:
                    engine.stop()
        finally:
            broker.stop()
    results.sort()
    return {
        "benchmark": "court-frame-to-subscriber",
        "presses": len(results),
        "p50_us": round(eb.percentile(results, 50), 1),
        "p99_us": round(eb.percentile(results, 99), 1),
        "max_us": round(results[-1], 1),
        "min_us": round(results[0], 1),
    }


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="which", required=True)
    p = sub.add_parser("compare")
    p.add_argument("--frames-per-input", type=int, default=1000)
    p.add_argument("--presses", type=int, default=60)
    p.add_argument("--runs", type=int, default=3)
    p.add_argument("--data-parent", default=eb.default_data_parent())
    p = sub.add_parser("subscriber")
    p.add_argument("--presses", type=int, default=300)
    p.add_argument("--data-parent", default=eb.default_data_parent())
    args = parser.parse_args()
    os.makedirs(args.data_parent, exist_ok=True)
    result = compare(args) if args.which == "compare" else subscriber(args)
    print(json.dumps(result, indent=1))


if __name__ == "__main__":
    main()
