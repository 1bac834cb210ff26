#!/usr/bin/env python3
"""What a scoreboard showed is on disk: the engine is killed with SIGKILL right after its RTD
board received a picture during a stream of court presses, and every picture the board showed
in that run is checked against the ZelTenCfg.dat left behind. A picture may be older than the
file, never newer.

  shown_is_saved.py [ROUNDS] [--seed S] [--data-parent DIR]

Each round starts from a fresh file: 40 courts at blank set scores, eight Switch inputs serving
five controllers each, one RTD output. Every court gets up to 20 presses, home and visitor set-1
scores in turn (maximum set score 9, so no score wraps), and the count of a court's presses can
be read back from any picture and from the file. Exits 0 when no picture showed more presses
than the file holds.
"""

import argparse
import os
import random
import select
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import zelvenue as zv  # noqa: E402

INPUTS = 8
CONTROLLERS = 5  # per input
COURTS = INPUTS * CONTROLLERS
PRESSES = 20  # per court: home, visitor, home, ... set 1, from blank up to 9-9
SET1 = 67  # offset of set 1 (home, visitor) in a court record of the RTD text


def presses_shown(home, visitor):
    """The presses that make set 1 read home-visitor (-1 blank); None for a state no sequence of
    alternating presses gives."""
    h, v = home + 1, visitor + 1
    return h + v if h - v in (0, 1) else None


def digit(ch):
    if ch == " ":
        return -1
    return int(ch) if ch.isdigit() else None


def picture_presses(text):
    """Per court, the presses a picture shows (None: a state no presses give)."""
    counts = []
    for n in range(COURTS):
        at = 100 + 100 * n + SET1
        home, visitor = digit(chr(text[at])), digit(chr(text[at + 1]))
        counts.append(None if home is None or visitor is None else presses_shown(home, visitor))
    return counts


def last_whole_text(raw):
    """The text of the last frame in raw whose bytes are all there, unchecked; None if none."""
    text = None
    at = 0
    while True:
        start = raw.find(bytes([zv.RTD_STX]), at)
        if start < 0 or len(raw) - start < zv.RTD_HEADER:
            return text
        length = (raw[start + 3] << 8) | raw[start + 4]
        end = start + zv.RTD_HEADER + length + zv.RTD_TRAILER
        if length != 4100 or len(raw) < end:
            if length != 4100:
                at = start + 1
                continue
            return text
        text = bytes(raw[start + zv.RTD_HEADER : start + zv.RTD_HEADER + length])
        at = end


def court_streams(rng):
    """Per input, its frames in the order sent: the courts of the input in turn, each press of a
    court alternating home (button 3) and visitor (button 4), the order of the courts shuffled
    in every turn."""
    streams = []
    for _ in range(INPUTS):
        frames = []
        for j in range(PRESSES):
            offsets = list(range(CONTROLLERS))
            rng.shuffle(offsets)
            frames += [zv.switch_frame(4 * o + (3 if j % 2 == 0 else 4)) for o in offsets]
        streams.append(frames)
    return streams


def run_round(data, inputs, out, rng, start):
    """One engine run: all presses written `start` seconds after the engine reported running,
    just before the board's first redraw (once a second), and taken by the engine as fast as it
    applies and saves them; killed right after the first picture that shows a press. Returns
    (pictures, presses per court in the file, whether the kill followed a picture)."""
    engine = zv.Engine(data)
    reader = zv.RtdReader()
    pictures = []
    streams = [b"".join(s) for s in court_streams(rng)]
    t0 = time.monotonic()
    sent = False
    raw = bytearray()
    deadline = t0 + start + 4.0
    killed = False
    try:
        while time.monotonic() < deadline:
            if not sent and time.monotonic() >= t0 + start:
                for k, p in enumerate(inputs):
                    p.write_all(streams[k])
                sent = True
            r, _, _ = select.select([out.master], [], [], 0.005)
            if not r:
                continue
            chunk = out.read_available()
            raw += chunk
            # The kill comes first, the moment a whole frame that shows a press is in: checking
            # its CRC in Python takes milliseconds, time in which the engine's saves go on.
            text = last_whole_text(raw)
            if text is not None and any(c not in (0, None) for c in picture_presses(text)):
                engine.kill()
            for _, text in reader.feed(chunk, time.perf_counter_ns()):
                counts = picture_presses(text)
                pictures.append(counts)
                killed = killed or any(c != 0 for c in counts)
            if engine.proc.poll() is not None:
                break
    finally:
        engine.kill()
    rc, doc, err = zv.dump_config(data)
    if rc != 0:
        raise RuntimeError("the file left behind does not load: %s" % err.strip())
    on_disk = []
    for p in doc["dsplyPositions"][:COURTS]:
        on_disk.append(presses_shown(p["homeSetScores"][0], p["visitorSetScores"][0]))
    return pictures, on_disk, killed


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("rounds", nargs="?", type=int, default=12)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--data-parent", default=os.path.join(zv.build_dir(), "reliability-data"))
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    rng = random.Random(seed)

    inputs = [zv.Pty() for _ in range(INPUTS)]
    out = zv.Pty()
    doc = zv.venue_json(
        COURTS,
        inputs=[(p.path, CONTROLLERS * k + 1, CONTROLLERS * (k + 1)) for k, p in enumerate(inputs)],
        outputs=[(out.path, zv.OUTPUT_RTD)],
        max_set_score=9,
    )
    failures = []
    checked = 0
    kills = 0
    t_start = time.monotonic()
    with zv.DataDir(args.data_parent) as data:
        for rnd in range(1, args.rounds + 1):
            zv.write_config(data, doc)
            # Presses the killed engine never read must not reach the next one.
            for p in inputs + [out]:
                termios.tcflush(p.slave, termios.TCIOFLUSH)
                termios.tcflush(p.master, termios.TCIOFLUSH)
                p.read_available()
            try:
                pictures, on_disk, killed = run_round(data, inputs, out, rng, rng.uniform(0.7, 0.95))
            except RuntimeError as e:
                failures.append("round %d: %s" % (rnd, e))
                continue
            kills += killed
            if None in on_disk:
                failures.append("round %d: the file holds a set score no sequence of presses gives" % rnd)
                continue
            for i, counts in enumerate(pictures):
                checked += 1
                for court, (shown, saved) in enumerate(zip(counts, on_disk)):
                    if shown is None:
                        failures.append("round %d, picture %d: court %d shows an impossible score" % (rnd, i + 1, court + 1))
                    elif shown > saved:
                        failures.append(
                            "round %d, picture %d: court %d showed %d presses, the file after the kill holds %d"
                            % (rnd, i + 1, court + 1, shown, saved)
                        )
    for f in failures:
        print(f)
    print(
        "shown-is-saved: %d rounds in %.0f s (seed %d), %d killed right after a picture, %d pictures checked, "
        "%d failures" % (args.rounds, time.monotonic() - t_start, seed, kills, checked, len(failures))
    )
    return 0 if not failures and kills > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
