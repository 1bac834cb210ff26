#!/usr/bin/env python3
"""Crash safety: the engine is killed with SIGKILL at random moments of a storm of court messages,
again and again on the same data folder. After every kill ZelTenCfg.dat must load
(`zeltennis-cfg dump` exits 0), and the next start must load it too (never keep it aside).

  crash_safety.py [KILLS] [--seed S] [--data-parent DIR]

Exits 0 when every file left behind loaded; prints one line per failure and a summary.
"""

import argparse
import glob
import os
import random
import select
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zelvenue as zv  # noqa: E402


def storm(inputs, out, seconds, rng):
    """Switch frames on every input, as fast as the lines take them, for `seconds`."""
    end = time.monotonic() + seconds
    pending = {p.master: b"" for p in inputs}
    while time.monotonic() < end:
        for fd in pending:
            if len(pending[fd]) < 4096:
                # Buttons 1 (selection), 3 and 4 (scores) of the input's first controller.
                pending[fd] += b"".join(zv.switch_frame(rng.choice((1, 3, 3, 4, 4))) for _ in range(16))
        _, w, _ = select.select([out.master], list(pending), [], max(0.0, end - time.monotonic()))
        out.read_available()
        for fd in w:
            try:
                n = os.write(fd, pending[fd])
                pending[fd] = pending[fd][n:]
            except (BlockingIOError, OSError):
                pass


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("kills", nargs="?", type=int, default=200)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--data-parent", default=os.path.join(zv.build_dir(), "reliability-data"))
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)

    inputs = [zv.Pty() for _ in range(8)]
    out = zv.Pty()
    doc = zv.venue_json(
        40,
        inputs=[(p.path, k + 1, k + 1) for k, p in enumerate(inputs)],
        outputs=[(out.path, zv.OUTPUT_RTD)],
        players=40,
    )
    failures = []
    mid_save = 0
    t0 = time.monotonic()
    with zv.DataDir(args.data_parent) as data:
        zv.write_config(data, doc)
        for kill in range(1, args.kills + 1):
            try:
                engine = zv.Engine(data)
            except RuntimeError as e:
                failures.append("kill %d: the engine did not start: %s" % (kill, e))
                break
            if kill > 1 and "ZelTenCfg.dat loaded" not in engine.banner:
                failures.append("kill %d: start after the previous kill: %s" % (kill, engine.banner.strip()))
            storm(inputs, out, rng.uniform(0.01, 0.35), rng)
            engine.kill()
            rc, doc_now, err = zv.dump_config(data)
            if rc != 0:
                failures.append("kill %d: zeltennis-cfg dump exited %d: %s" % (kill, rc, err.strip()))
                keep = os.path.join(data, "ZelTenCfg.dat.failed-%d" % kill)
                os.link(os.path.join(data, "ZelTenCfg.dat"), keep)
            elif len(doc_now["dsplyPositions"]) != 40 or len(doc_now["inputs"]) != 8:
                failures.append("kill %d: the file lost records" % kill)
            # A save cut short leaves its temporary file with the bytes written so far; the file
            # itself is never touched. The empty one of the next save, made ready ahead, is left
            # at almost any moment.
            for temp in glob.glob(os.path.join(data, "ZelTenCfg.dat.tmp-*")):
                if os.path.getsize(temp) > 0:
                    mid_save += 1
                os.unlink(temp)
        aside = [os.path.basename(p) for p in glob.glob(os.path.join(data, "ZelTenCfg.dat.*"))]
    for f in failures:
        print(f)
    if aside:
        print("files kept aside or left over: %s" % ", ".join(sorted(aside)))
    passed = args.kills - len(failures) if not aside else 0
    print(
        "crash-safety: %d kills in %.0f s (seed %d), %d of them during a save "
        "(a temporary file with bytes left), %d files failed to load" % (args.kills, time.monotonic() - t0, seed, mid_save, len(failures))
    )
    print("%d passed, %d failed" % (passed, args.kills - passed))
    return 0 if not failures and not aside else 1


if __name__ == "__main__":
    sys.exit(main())
