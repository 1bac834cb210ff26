#!/usr/bin/env python3
"""Faults on the lines, against the real engine over pseudo-terminals.

  line_faults.py input-reconnect   the court side of an input goes away during traffic and
                                   comes back: the engine applies every frame sent after the line
                                   is back
  line_faults.py output-reconnect  the scoreboard side of an RTD output goes away and comes back:
                                   the first pictures after it show the state changed while it
                                   was gone
  line_faults.py garbage [SEED]    bursts of random bytes between valid switch frames: every frame
                                   the garbage does not overlap is applied, nothing else is
  line_faults.py all

A line that is pulled and plugged in again is a device name (a symbolic link, as udev makes one)
that first points at one pseudo-terminal, then at none, then at a new one.
"""

import os
import random
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zelvenue as zv  # noqa: E402

# The CPU the engine uses while a line is gone is printed here for the record; it is measured by
# bench/engine_bench.py line-gone (bench/run-all), not checked by this test.
MAX_SET = 9


class Failed(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failed(what)


def point_link(link, target):
    tmp = link + ".new"
    if os.path.lexists(tmp):
        os.unlink(tmp)
    os.symlink(target, tmp)
    os.rename(tmp, link)


def set_score_after(presses):
    return presses % (MAX_SET + 2) - 1


def wait_for_file(data, predicate, timeout=10.0):
    deadline = time.monotonic() + timeout
    doc = None
    while time.monotonic() < deadline:
        rc, doc, _ = zv.dump_config(data)
        if rc == 0 and predicate(doc):
            return doc
        time.sleep(0.05)
    return doc


def set1(doc, position):
    p = doc["dsplyPositions"][position]
    return p["homeSetScores"][0], p["visitorSetScores"][0]


def idle_cpu(engine, out_ptys=()):
    cpu0 = engine.cpu_seconds()
    zv.drain(out_ptys, 2.0) if out_ptys else time.sleep(2.0)
    return engine.cpu_seconds() - cpu0


def input_reconnect(data):
    link = os.path.join(data, "ttyCOURT1")
    first = zv.Pty()
    point_link(link, first.path)
    zv.write_config(data, zv.venue_json(8, inputs=[(link, 1, 1)], max_set_score=MAX_SET))
    engine = zv.Engine(data)
    try:
        # Traffic: home presses; the line goes away in the middle of a burst.
        first.write_all(zv.switch_frame(3) * 3)
        check(wait_for_file(data, lambda d: set1(d, 0)[0] == set_score_after(3)) is not None
              and set1(zv.dump_config(data)[1], 0)[0] == set_score_after(3), "presses before the fault applied")
        burst = zv.switch_frame(3) * 200
        os.write(first.master, burst[: len(burst) // 2 + 7])  # cut inside a frame
        first.close()
        os.unlink(link)
        check(engine.wait_error(b"line lost", 5.0), "the engine reports the lost line")
        cpu = idle_cpu(engine)
        print("input line gone: engine used %.3f s of CPU in 2 s" % cpu)

        second = zv.Pty()
        point_link(link, second.path)
        check(engine.wait_error(b"line restored", 5.0), "the engine reports the restored line")
        # Every frame after the line is back counts: visitor presses, untouched until now.
        second.write_all(zv.switch_frame(4) * 7)
        doc = wait_for_file(data, lambda d: set1(d, 0)[1] == set_score_after(7))
        check(set1(doc, 0)[1] == set_score_after(7), "all 7 frames after the reconnect applied: %s" % (set1(doc, 0),))
        second.close()
    finally:
        check(engine.stop() == 0, "the engine ends cleanly")


def output_reconnect(data):
    link = os.path.join(data, "ttyBOARD1")
    board = zv.Pty()
    court = zv.Pty()
    point_link(link, board.path)
    zv.write_config(
        data,
        zv.venue_json(8, inputs=[(court.path, 1, 1)], outputs=[(link, zv.OUTPUT_RTD)], max_set_score=MAX_SET),
    )
    engine = zv.Engine(data)

    def next_picture(pty, timeout=5.0):
        reader = zv.RtdReader()
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            chunk = pty.read_available()
            if chunk:
                frames = reader.feed(chunk, time.perf_counter_ns())
                if frames:
                    return frames[-1][1]
            else:
                time.sleep(0.01)
        return None

    try:
        text = next_picture(board)
        check(text is not None and len(text) == 4100, "pictures arrive before the fault")
        # Court record 0 at 100; set 1 home score at 167.
        check(text[167:169] == b"  ", "set 1 not begun yet")
        board.close()
        os.unlink(link)
        check(engine.wait_error(b"line lost", 5.0), "the engine reports the lost line")
        court.write_all(zv.switch_frame(3) * 4)  # home set 1: 3
        check(wait_for_file(data, lambda d: set1(d, 0)[0] == 3) is not None, "the court goes on meanwhile")
        cpu = idle_cpu(engine)
        print("output line gone: engine used %.3f s of CPU in 2 s" % cpu)

        again = zv.Pty()
        point_link(link, again.path)
        check(engine.wait_error(b"line restored", 5.0), "the engine reports the restored line")
        text = next_picture(again)
        check(text is not None and len(text) == 4100, "pictures arrive again")
        check(text[167:169] == b"3 ", "the picture shows the score changed while the line was gone: %r" % text[167:169])
        again.close()
        court.close()
    finally:
        check(engine.stop() == 0, "the engine ends cleanly")


def garbage_burst(rng):
    """Bytes that never form a frame and that never reach into the next frame: no 0x55 except
    the sync traps below and stray 0x55 bytes at the end (line noise right before a frame)."""
    kind = rng.randrange(7)
    plain = lambda n: bytes(rng.choice([b for b in range(256) if b != 0x55]) for _ in range(n))
    if kind == 0:
        return plain(rng.randint(1, 80))
    if kind == 1:  # a false start: 0x55 0xAA and fewer bytes than a frame
        return b"\x55\xaa" + plain(rng.randint(0, 36))
    if kind == 2:  # a frame whose check fails (byte 6 is not 0x06)
        f = bytearray(zv.switch_frame(rng.randint(1, 32)))
        f[6] = 0x07
        return bytes(f)
    if kind == 3:  # a frame cut short before its text is whole (cut later, the frame's own text
        # and the next frame's bytes make a frame that passes the check: that overlaps)
        return zv.switch_frame(rng.randint(1, 32))[: rng.randint(2, 17)]
    if kind == 4:  # lone sync bytes
        return b"\xaa" * rng.randint(1, 5) + plain(rng.randint(0, 5))
    if kind == 5:
        return plain(rng.randint(1, 4)) + b"\x55\xaa" + plain(rng.randint(0, 36)) + b"\xaa"
    # stray 0x55 bytes right before the next frame's own 0x55
    return plain(rng.randint(0, 8)) + b"\x55" * rng.randint(1, 3)


def garbage(data, seed):
    rng = random.Random(seed)
    court = zv.Pty()
    zv.write_config(data, zv.venue_json(8, inputs=[(court.path, 1, 8)], max_set_score=MAX_SET))
    engine = zv.Engine(data)
    try:
        # Controller c (1..8) is switches 4(c-1)+1..4c; buttons 3 and 4 score set 1 of position c-1.
        counts = {}
        stream = bytearray()
        frames = 0
        for _ in range(3):  # three rounds, each at most 10 presses per counter: no wrap
            want = {(c, b): rng.randint(0, 3) for c in range(8) for b in (3, 4)}
            presses = [key for key, n in want.items() for _ in range(n)]
            rng.shuffle(presses)
            for c, b in presses:
                stream += garbage_burst(rng)
                stream += zv.switch_frame(4 * c + b)
                counts[(c, b)] = counts.get((c, b), 0) + 1
                frames += 1
        stream += garbage_burst(rng)
        # Random chunk sizes, as a line hands bytes over.
        pos = 0
        while pos < len(stream):
            n = rng.randint(1, 200)
            court.write_all(bytes(stream[pos : pos + n]))
            pos += n

        def expected(d):
            return all(
                set1(d, c) == (set_score_after(counts.get((c, 3), 0)), set_score_after(counts.get((c, 4), 0)))
                for c in range(8)
            )

        doc = wait_for_file(data, expected)
        got = [set1(doc, c) for c in range(8)]
        want = [(set_score_after(counts.get((c, 3), 0)), set_score_after(counts.get((c, 4), 0))) for c in range(8)]
        print("garbage: %d frames among %d bytes (seed %d)" % (frames, len(stream), seed))
        check(got == want, "every frame applied: got %s, expected %s" % (got, want))
        court.close()
    finally:
        check(engine.stop() == 0, "the engine ends cleanly")


def main():
    which = sys.argv[1] if len(sys.argv) > 1 else "all"
    seed = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    cases = {
        "input-reconnect": input_reconnect,
        "output-reconnect": output_reconnect,
        "garbage": lambda d: garbage(d, seed),
    }
    names = list(cases) if which == "all" else [which]
    failed = 0
    for name in names:
        with zv.DataDir(os.path.join(zv.build_dir(), "reliability-data")) as data:
            try:
                cases[name](data)
                print("%s: passed" % name)
            except Failed as e:
                failed += 1
                print("%s: FAILED: %s" % (name, e))
    print("%d passed, %d failed" % (len(names) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
