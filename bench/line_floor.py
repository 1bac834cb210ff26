#!/usr/bin/env python3
"""The line's own share of a press: the engine's latency harness over the same pseudo-terminal
pairs, with the least possible program between the lines (bench/line_relay.cpp: one thread that
waits in read(2), and for every 39-byte switch frame writes a 4109-byte frame beginning with STX).

  line_floor.py [--presses N] [--pause SECONDS]

Prints one JSON object: the time from the harness's write of a frame's last byte to its read of
the answering frame's first byte, p50/p90/p99 (the engine's latency benchmark stops its clock the
same way, at the read that brings the picture's STX). Between presses it pauses SECONDS plus a
random 0 to 0.05 s (SECONDS 0.05 by default; the latency benchmark pauses about 2.5 s, after which
a sleeping processor of this machine takes longer to wake).
"""

import argparse
import json
import os
import random
import select
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "support"))
import zelvenue as zv  # noqa: E402


def percentile(sorted_values, p):
    k = min(len(sorted_values) - 1, max(0, int(round(p / 100.0 * len(sorted_values) + 0.5)) - 1))
    return sorted_values[k]


def measure(presses, seed=1, pause=0.05, stamps=None):
    """stamps: a list that gets the relay's process id and then every press's (written ns,
    first-read ns), for bench/trace_lines.py."""
    inp, out = zv.Pty(), zv.Pty()
    relay = subprocess.Popen([zv.program("line_relay"), inp.path, out.path], stdout=subprocess.PIPE)
    rng = random.Random(seed)
    samples = []
    if stamps is not None:
        stamps.append(relay.pid)
    try:
        if relay.stdout.readline().strip() != b"ready":
            raise RuntimeError("line_relay did not start")
        frame = zv.switch_frame(1)
        for _ in range(presses):
            time.sleep(pause + rng.random() * 0.05)
            while out.read_available():
                pass
            written = inp.write_all(frame)
            deadline = time.monotonic() + 5
            got = 0
            while got < 4109 and time.monotonic() < deadline:
                r, _, _ = select.select([out.master], [], [], 1)
                if not r:
                    continue
                chunk = out.read_available()
                if chunk and got == 0:
                    now = zv.now_ns()
                    samples.append((now - written) / 1e6)
                    if stamps is not None:
                        stamps.append((written, now))
                got += len(chunk)
    finally:
        inp.close()
        out.close()
        relay.wait(timeout=5)
    samples.sort()
    return {
        "benchmark": "line-floor",
        "presses": len(samples),
        "p50_ms": round(percentile(samples, 50), 4),
        "p90_ms": round(percentile(samples, 90), 4),
        "p99_ms": round(percentile(samples, 99), 4),
        "min_ms": round(samples[0], 4),
    }


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--presses", type=int, default=200)
    ap.add_argument("--pause", type=float, default=0.05)
    args = ap.parse_args()
    out = measure(args.presses, pause=args.pause)
    out["pause_s"] = args.pause
    print(json.dumps(out))


if __name__ == "__main__":
    main()
