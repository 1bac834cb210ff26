#!/usr/bin/env python3
"""Benchmarks of the real engine (build/bin/zeltennis --no-window) over pseudo-terminal lines.

  engine_bench.py latency    [--presses N] [--data-parent DIR] [--window] [--floor-saves N]
  engine_bench.py throughput [--frames-per-input N] [--data-parent DIR] [--floor-saves N]
  engine_bench.py idle       [--seconds S] [--window]
  engine_bench.py line-gone  [--seconds S]
  engine_bench.py boards     [--presses N] [--data-parent DIR] [--score-timeout S]

Each prints one JSON object on standard output. The data folder (ZelTenCfg.dat) is made under
--data-parent, by default build/bench-data, so that saves go to the same disk as the build.
Times are CLOCK_MONOTONIC (zelvenue.now_ns), the clock of the engine's trace points.

Latency and throughput also measure the save floor in their data folder once the engine has
stopped: what the file system takes for a save of ZelTenCfg.dat's size (temporary file, fsync,
rename, fsync of the folder), 200 times. The latency's "overhead" is its percentile minus the
floor's median (bench/trace_press.py splits each press exactly instead).
"""

import argparse
import json
import os
import random
import select
import socket
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import zelvenue as zv  # noqa: E402

NUM_POSITIONS = 40


def default_data_parent():
    return os.path.join(zv.build_dir(), "bench-data")


def percentile(sorted_values, p):
    if not sorted_values:
        return float("nan")
    k = min(len(sorted_values) - 1, max(0, int(round(p / 100.0 * len(sorted_values) + 0.5)) - 1))
    return sorted_values[k]


# --- the save floor ----------------------------------------------------------------------------


def save_floor(folder, size, saves=200, pause=0.0):
    """What one save of the engine costs the file system alone: the steps of WriteFileAtomically
    (config/safe_file.cpp) on a file of `size` bytes in `folder`, `saves` times: a new temporary
    file, its bytes, fsync, close, rename over the target, fsync of the folder. The target is a
    file of its own (not ZelTenCfg.dat). With a pause (seconds) before each save, as a press comes
    after a pause: a save after one costs several times a save right after another. Returns
    p50/p99/min/max in us."""
    target = os.path.join(folder, "floor.dat")
    temp = target + ".tmp"
    payload = os.urandom(max(1, size))
    with open(target, "wb") as f:
        f.write(payload)
    times = []
    for _ in range(saves):
        if pause:
            time.sleep(pause)
        t0 = zv.now_ns()
        os.stat(target)
        fd = os.open(temp, os.O_WRONLY | os.O_CREAT | os.O_EXCL | os.O_CLOEXEC, 0o666)
        try:
            view = memoryview(payload)
            while view:
                view = view[os.write(fd, view) :]
            os.fsync(fd)
        finally:
            os.close(fd)
        os.rename(temp, target)
        dfd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY | os.O_CLOEXEC)
        try:
            os.fsync(dfd)
        finally:
            os.close(dfd)
        times.append((zv.now_ns() - t0) / 1e3)
    os.unlink(target)
    times.sort()
    return {
        "saves": len(times),
        "bytes": size,
        "filesystem": zv.filesystem_of(folder),
        "pause_s": pause,
        "p50_us": round(percentile(times, 50), 1),
        "p99_us": round(percentile(times, 99), 1),
        "min_us": round(times[0], 1),
        "max_us": round(times[-1], 1),
    }


# The save floor after a pause: this many saves, each after this pause.
PAUSED_FLOOR_SAVES = 30
PAUSED_FLOOR_PAUSE_S = 0.25


def floor_of(data, args, paused=False):
    size = os.path.getsize(os.path.join(data, "ZelTenCfg.dat"))
    if paused:
        return save_floor(data, size, PAUSED_FLOOR_SAVES, PAUSED_FLOOR_PAUSE_S)
    return save_floor(data, size, args.floor_saves)


# --- latency -------------------------------------------------------------------------------------

# Where the flash phase shows the item an Orvale controller selected, in court record 0 of the
# RTD text (record n starts at 100 + 100 n): item 1 set 1, 2 set 2, 3 set 3, 4 the winner marks.
FLASH_FIELDS = {1: (167, b"88"), 2: (169, b"88"), 3: (171, b"88"), 4: (173, b"***")}


def is_flash_of(text, item):
    offset, shown = FLASH_FIELDS[item]
    return text[offset : offset + len(shown)] == shown


def run_presses(args, env=None, before_stop=None):
    """The latency scenario: one Switch input (controller 1), one RTD output, 40 display
    positions; args.presses presses of switch 1, each timed from the write of the frame's last
    byte to the arrival of the STX of the first picture that shows the new selection flashing.
    env: more environment for the engine; before_stop(engine): called before the engine is
    stopped. Returns {"presses": [(written ns, STX ns)], "filesystem", "floor"} (CLOCK_MONOTONIC)."""
    inp, out = zv.Pty(), zv.Pty()
    doc = zv.venue_json(NUM_POSITIONS, inputs=[(inp.path, 1, 1)], outputs=[(out.path, zv.OUTPUT_RTD)])
    rng = random.Random(args.seed)
    presses = []
    display = zv.VirtualDisplay() if getattr(args, "window", False) else None
    try:
        with zv.DataDir(args.data_parent) as data:
            zv.write_config(data, doc)
            engine = zv.Engine(
                data,
                display=display.name if display else None,
                args=getattr(args, "engine_args", ()),
                env=env,
            )
            reader = zv.RtdReader()

            def pump(until_ns, want=None):
                """Reads the output until until_ns; with want(text), returns the first matching
                frame's STX arrival time (or None at the deadline)."""
                while True:
                    left = (until_ns - zv.now_ns()) / 1e9
                    if left <= 0:
                        return None
                    r, _, _ = select.select([out.master], [], [], left)
                    if not r:
                        continue
                    chunk = out.read_available()
                    now = zv.now_ns()
                    for stamp, text in reader.feed(chunk, now):
                        if want and want(text):
                            return stamp

            try:
                pump(zv.now_ns() + int(1.5e9))
                item = 1  # the start resets every court's selected item to 1
                for _ in range(args.presses):
                    # A random pause, so that presses fall anywhere in the one-second redraw cycle.
                    pump(zv.now_ns() + int(rng.uniform(0.0, 0.3) * 1e9))
                    item = item % 4 + 1
                    t_written = inp.write_all(zv.switch_frame(1))
                    stamp = pump(t_written + int(3e9), lambda text, it=item: is_flash_of(text, it))
                    if stamp is None:
                        raise RuntimeError("no flash picture within 3 s of a press")
                    presses.append((t_written, stamp))
                    # Let the flash loop end (three flash passes, about 2 s) before the next press.
                    pump(t_written + int(2.3e9))
                rc, final, err = zv.dump_config(data)
                if before_stop:
                    before_stop(engine)
            finally:
                engine.stop()
            fs = zv.filesystem_of(data)
            # The save floor in the same folder, on the same file system, with the engine gone.
            floor = floor_of(data, args)
            paused = floor_of(data, args, paused=True)
    finally:
        if display:
            display.__exit__()
    if rc != 0 or final["dsplyPositions"][0]["selectedItem"] != item:
        raise RuntimeError("the file does not hold the last selection: %s" % err)
    return {"presses": presses, "filesystem": fs, "floor": floor, "floor_paused": paused}


def latency(args):
    run = run_presses(args)
    results = sorted((stx - written) / 1e3 for written, stx in run["presses"])
    floor = run["floor"]
    p50, p99 = percentile(results, 50), percentile(results, 99)
    return {
        "benchmark": "latency-window" if args.window else "latency",
        "presses": len(results),
        "filesystem": run["filesystem"],
        "p50_us": round(p50, 1),
        "p99_us": round(p99, 1),
        "max_us": round(results[-1], 1),
        "min_us": round(results[0], 1),
        "floor": floor,
        "floor_paused": run["floor_paused"],
        # Without a trace the save of each press is not known: the floor's median stands for it.
        "overhead_method": "latency percentile minus the save floor's p50",
        "overhead_p50_us": round(p50 - floor["p50_us"], 1),
        "overhead_p99_us": round(p99 - floor["p50_us"], 1),
    }


# --- a press on every kind of board -------------------------------------------------------------

# The boards of the press benchmark, in the order of the table: RTD over a serial line and over a
# network line (the bare text, docs/rtd-framing.md), and the three direct layouts.
BOARDS = ("rtd", "rtd-network", "standard", "brenmoor", "zorrin")
# Where court 1's digits are on a direct layout: the driver, and the digits of the home game, the
# home sets, the visitor game and the visitor sets (docs/scoreboard-layouts.md).
MDP_COURT1 = {
    "standard": (11, (0, 2), (2, 5), (8, 10), (10, 13)),
    "brenmoor": (11, (0, 2), (2, 5), (5, 7), (7, 10)),
    "zorrin": (12, (0, 2), (2, 5), (5, 7), (7, 10)),
}


def _crc8_table():
    table = []
    for n in range(256):
        crc = n
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
        table.append(crc)
    return table


CRC8_TABLE = _crc8_table()


def crc8_07(data):
    """The check byte of a driver frame: CRC-8, polynomial 0x07, initial 0 (by table: a pass of
    the standard layout is some 60 frames)."""
    crc = 0
    for b in data:
        crc = CRC8_TABLE[crc ^ b]
    return crc


class MdpReader:
    """Whole driver frames (docs/driver-protocol.md) out of a byte stream, each with the time its
    first byte arrived: [(ns, address, command, data)]."""

    def __init__(self):
        self.buffer = bytearray()
        self.stamps = []  # (offset in buffer of a chunk's first byte, ns)

    def feed(self, chunk, now):
        self.stamps.append((len(self.buffer), now))
        self.buffer += chunk
        frames = []
        while True:
            start = self.buffer.find(b"\x55\xaa")
            if start < 0:
                self._drop(max(0, len(self.buffer) - 1))
                return frames
            self._drop(start)
            if len(self.buffer) < 23:
                return frames
            frame = bytes(self.buffer[:23])
            if crc8_07(frame[2:22]) != frame[22]:
                self._drop(1)
                continue
            frames.append((self.stamps[0][1], frame[2], frame[3], frame[6:22]))
            self._drop(23)

    def _drop(self, n):
        del self.buffer[:n]
        # Keep the chunk that holds the new first byte and every later one.
        self.stamps = [(off - n, t) for off, t in self.stamps]
        while len(self.stamps) > 1 and self.stamps[1][0] <= 0:
            self.stamps.pop(0)
        if self.stamps and self.stamps[0][0] < 0:
            self.stamps[0] = (0, self.stamps[0][1])


def court1_fields(board, picture):
    """(game, home sets, visitor sets, winner marks) of court 1 in a picture: an RTD text, or the
    16 digits of court 1's driver."""
    if board.startswith("rtd"):
        r = picture[100:200]
        sets = r[67:73]
        return r[63:67], sets[0::2], sets[1::2], r[73:76]
    _, hg, hs, vg, vs = MDP_COURT1[board]
    d = picture
    return d[hg[0] : hg[1]] + d[vg[0] : vg[1]], d[hs[0] : hs[1]], d[vs[0] : vs[1]], b"   "


def set_digit(score):
    return b" " if score < 0 else b"%d" % (score % 10)


def normal_fields(home_sets):
    """Court 1 of the press venue as every board shows it outside a flash: no points (Orvale
    controllers keep none), the home sets pressed so far, no visitor sets, no winner."""
    return (b" 0 0", b"".join(set_digit(s) for s in home_sets), b"   ", b"   ")


def flash_fields(board, home_sets, item):
    """Court 1 in the flash phase of an Orvale item (1 to 3 sets 1 to 3, 4 the winner); None where
    the item shows nothing on the board (the winner on a direct layout)."""
    game, home, visitor, winner = normal_fields(home_sets)
    if item == 4:
        return (game, home, visitor, b"***") if board.startswith("rtd") else None
    s = item - 1
    lit = b"8" if home_sets[s] < 0 else b" "
    home = home[:s] + lit + home[s + 1 :]
    visitor = visitor[:s] + lit + visitor[s + 1 :]
    return game, home, visitor, winner


class BoardLines:
    """The far ends of the press venue's outputs: four pseudo-terminals and the TCP server of the
    RTD network line. pictures(deadline) yields (board, arrival ns, picture) as they come."""

    def __init__(self):
        self.ptys = {b: zv.Pty() for b in ("rtd", "standard", "brenmoor", "zorrin")}
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.address = "127.0.0.1:%d" % self.listener.getsockname()[1]
        self.conn = None
        self.text = bytearray()
        self.text_stamp = 0
        self.rtd = zv.RtdReader()
        self.mdp = {b: MdpReader() for b in MDP_COURT1}

    def outputs(self):
        return [
            (self.ptys["rtd"].path, zv.OUTPUT_RTD),
            (self.address, zv.OUTPUT_RTD, zv.PORT_NETWORK),
            (self.ptys["standard"].path, zv.OUTPUT_MDP_STANDARD),
            (self.ptys["brenmoor"].path, zv.OUTPUT_MDP_BRENMOOR),
            (self.ptys["zorrin"].path, zv.OUTPUT_MDP_ZORRIN),
        ]

    def pictures(self, deadline):
        fds = {p.master: b for b, p in self.ptys.items()}
        while True:
            left = (deadline - zv.now_ns()) / 1e9
            if left <= 0:
                return
            watch = list(fds) + [self.listener] + ([self.conn] if self.conn else [])
            ready, _, _ = select.select(watch, [], [], left)
            # Every ready line read and stamped first, decoded after: a picture's check must not
            # delay the stamp of another line's bytes.
            chunks = []
            for r in ready:
                if r is self.listener:
                    # The engine's (re)connection: a new text stream from its start.
                    if self.conn:
                        self.conn.close()
                    self.conn, _ = self.listener.accept()
                    self.conn.setblocking(False)
                    self.text = bytearray()
                elif r is self.conn:
                    try:
                        chunk = self.conn.recv(65536)
                    except BlockingIOError:
                        continue
                    if not chunk:
                        self.conn.close()
                        self.conn = None
                        continue
                    chunks.append(("rtd-network", zv.now_ns(), chunk))
                else:
                    chunk = self.ptys[fds[r]].read_available()
                    chunks.append((fds[r], zv.now_ns(), chunk))
            for board, now, chunk in chunks:
                if board == "rtd-network":
                    if not self.text:
                        self.text_stamp = now
                    self.text += chunk
                    while len(self.text) >= RTD_TEXT:
                        yield board, self.text_stamp, bytes(self.text[:RTD_TEXT])
                        del self.text[:RTD_TEXT]
                        self.text_stamp = now
                elif board == "rtd":
                    for stamp, text in self.rtd.feed(chunk, now):
                        yield board, stamp, text
                else:
                    driver = MDP_COURT1[board][0]
                    for stamp, address, command, data in self.mdp[board].feed(chunk, now):
                        if address == driver and command == 0x44:
                            yield board, stamp, data

    def close(self):
        for p in self.ptys.values():
            p.close()
        if self.conn:
            self.conn.close()
        self.listener.close()


RTD_TEXT = 4100


def timing_summary(values_us):
    v = sorted(values_us)
    if not v:
        return {"n": 0}
    return {
        "n": len(v),
        "p50_us": round(percentile(v, 50), 1),
        "p99_us": round(percentile(v, 99), 1),
        "min_us": round(v[0], 1),
        "max_us": round(v[-1], 1),
    }


def boards(args):
    """A flash press and a score press on every kind of board, side by side in one venue: 40
    display positions (Orvale controllers), one Switch input (controller 1), an RTD output on a
    serial and on a network line, and one output of each direct layout. Each cycle: switch 1 (the
    selected item moves on, the boards flash it), a pause for the flash to end, and, when the item
    is a set, switch 3 (a game to the home side in that set, no flash). A press is timed to the
    first byte of the first picture on each board that shows it: the flash (court 1's fields as
    the item's flash phase shows them; any other flash picture is counted as a wrong field) and
    the new set score. A board that shows a score press only after the time-out is counted as
    not shown."""
    lines = BoardLines()
    inp = zv.Pty()
    doc = zv.venue_json(NUM_POSITIONS, inputs=[(inp.path, 1, 1)], outputs=lines.outputs())
    rng = random.Random(args.seed)
    flash = {b: [] for b in BOARDS}
    score = {b: [] for b in BOARDS}
    wrong = {b: 0 for b in BOARDS}
    unseen_flash = {b: 0 for b in BOARDS}
    unseen_score = {b: 0 for b in BOARDS}
    home_sets = [-1, -1, -1]
    item = 1  # the start resets every court's selected item to 1
    cycles = 0
    try:
        with zv.DataDir(args.data_parent) as data:
            zv.write_config(data, doc)
            engine = zv.Engine(data, args=getattr(args, "engine_args", ()))
            try:
                seen = set()
                for board, _, _ in lines.pictures(zv.now_ns() + int(3e9)):
                    seen.add(board)
                if seen != set(BOARDS):
                    raise RuntimeError("no first picture on " + ", ".join(sorted(set(BOARDS) - seen)))
                for _ in range(args.presses):
                    cycles += 1
                    # Presses fall anywhere in the one-second redraw cycle.
                    for _ in lines.pictures(zv.now_ns() + int(rng.uniform(0.0, 1.0) * 1e9)):
                        pass
                    item = item % 4 + 1
                    t = inp.write_all(zv.switch_frame(1))
                    pending = {b: flash_fields(b, home_sets, item) for b in BOARDS}
                    pending = {b: f for b, f in pending.items() if f is not None}
                    normal = normal_fields(home_sets)
                    for board, stamp, picture in lines.pictures(t + int(3e9)):
                        if board not in pending or stamp < t:
                            continue
                        fields = court1_fields(board, picture)
                        if fields == normal:
                            continue
                        flash[board].append((stamp - t) / 1e3)
                        if fields != pending[board]:
                            wrong[board] += 1
                        del pending[board]
                        if not pending:
                            break
                    for board in pending:
                        unseen_flash[board] += 1
                    # The flash ends after three flash pictures on each board (about 2 s).
                    for _ in lines.pictures(t + int(2.3e9)):
                        pass
                    if item == 4:
                        continue
                    for _ in lines.pictures(zv.now_ns() + int(rng.uniform(0.0, 1.0) * 1e9)):
                        pass
                    s = item - 1
                    # blank, 0, 1, ... the maximum set score (7 here), blank again
                    home_sets[s] = -1 if home_sets[s] >= 7 else home_sets[s] + 1
                    want = set_digit(home_sets[s])
                    t = inp.write_all(zv.switch_frame(3))
                    left = set(BOARDS)
                    for board, stamp, picture in lines.pictures(t + int(args.score_timeout * 1e9)):
                        if board not in left or stamp < t:
                            continue
                        if court1_fields(board, picture)[1][s : s + 1] == want:
                            score[board].append((stamp - t) / 1e3)
                            left.discard(board)
                            if not left:
                                break
                    for board in left:
                        unseen_score[board] += 1
                rc, final, err = zv.dump_config(data)
            finally:
                engine.stop()
            fs = zv.filesystem_of(data)
    finally:
        lines.close()
        inp.close()
    if rc != 0:
        raise RuntimeError("the final file does not load: " + err)
    p = final["dsplyPositions"][0]
    if p["selectedItem"] != item or p["homeSetScores"] != home_sets:
        raise RuntimeError("the file does not hold the last presses: %s %s" % (p["selectedItem"], p["homeSetScores"]))
    result = {"benchmark": "boards", "filesystem": fs, "cycles": cycles, "score_timeout_s": args.score_timeout,
              "boards": {}}
    for b in BOARDS:
        f = timing_summary(flash[b])
        f["wrong_field"] = wrong[b]
        f["not_shown"] = unseen_flash[b]
        sc = timing_summary(score[b])
        sc["not_shown"] = unseen_score[b]
        result["boards"][b] = {"flash": f, "score": sc}
    return result


# --- throughput ----------------------------------------------------------------------------------


def set_score_after(presses, max_set_score):
    """A set score pressed `presses` times from blank: 0, 1, ... max, then blank again."""
    return presses % (max_set_score + 2) - 1


def throughput(args):
    n_inputs = 8
    max_set = 9
    inputs = [zv.Pty() for _ in range(n_inputs)]
    out = zv.Pty()
    doc = zv.venue_json(
        NUM_POSITIONS,
        inputs=[(p.path, k + 1, k + 1) for k, p in enumerate(inputs)],
        outputs=[(out.path, zv.OUTPUT_RTD)],
        max_set_score=max_set,
    )
    per_input = args.frames_per_input
    home, visitor = zv.switch_frame(3), zv.switch_frame(4)
    # Home and visitor presses alternate; the item stays 1 (set 1).
    stream = b"".join(home if i % 2 == 0 else visitor for i in range(per_input))
    home_presses, visitor_presses = (per_input + 1) // 2, per_input // 2

    with zv.DataDir(args.data_parent) as data:
        zv.write_config(data, doc)
        engine = zv.Engine(data, args=getattr(args, "engine_args", ()))
        path = os.path.join(data, "ZelTenCfg.dat")
        try:
            zv.drain([out], 1.0)
            pending = {p.master: memoryview(stream) for p in inputs}
            t_start = time.time_ns()
            while pending:
                _, w, _ = select.select([out.master], list(pending), [], 1.0)
                out.read_available()
                for fd in w:
                    try:
                        n = os.write(fd, pending[fd])
                    except BlockingIOError:
                        continue
                    pending[fd] = pending[fd][n:]
                    if not pending[fd]:
                        del pending[fd]
            t_written = time.time_ns()
            # Done when the file has not changed for a second.
            last = os.stat(path).st_mtime_ns
            stable_since = time.monotonic()
            deadline = time.monotonic() + 120
            while time.monotonic() - stable_since < 1.0 and time.monotonic() < deadline:
                zv.drain([out], 0.05)
                m = os.stat(path).st_mtime_ns
                if m != last:
                    last, stable_since = m, time.monotonic()
            cpu = engine.cpu_seconds()
            rc, final, err = zv.dump_config(data)
        finally:
            engine.stop()
        fs = zv.filesystem_of(data)
        floor = floor_of(data, args)
    if rc != 0:
        raise RuntimeError("final file does not load: " + err)
    wrong = []
    for k in range(n_inputs):
        p = final["dsplyPositions"][k]
        want = (set_score_after(home_presses, max_set), set_score_after(visitor_presses, max_set))
        got = (p["homeSetScores"][0], p["visitorSetScores"][0])
        if got != want:
            wrong.append("position %d: set 1 %s, expected %s" % (k, got, want))
    elapsed = (last - t_start) / 1e9
    total = n_inputs * per_input
    return {
        "benchmark": "throughput",
        "inputs": n_inputs,
        "frames": total,
        "filesystem": fs,
        "seconds": round(elapsed, 3),
        "write_seconds": round((t_written - t_start) / 1e9, 3),
        "frames_per_s": round(total / elapsed, 1),
        "engine_cpu_s": round(cpu, 2),
        "newest_state_in_file": not wrong,
        "errors": wrong,
        "floor": floor,
    }


# --- idle ----------------------------------------------------------------------------------------


def idle(args):
    inputs = [zv.Pty() for _ in range(8)]
    rtd = [zv.Pty() for _ in range(4)]
    std = [zv.Pty() for _ in range(4)]
    doc = zv.venue_json(
        NUM_POSITIONS,
        inputs=[(p.path, k + 1, k + 1) for k, p in enumerate(inputs)],
        outputs=[(p.path, zv.OUTPUT_RTD) for p in rtd] + [(p.path, zv.OUTPUT_MDP_STANDARD) for p in std],
        players=80,
    )
    display = zv.VirtualDisplay() if args.window else None
    with zv.DataDir(args.data_parent) as data:
        zv.write_config(data, doc)
        engine = zv.Engine(
            data, display=display.name if display else None, args=getattr(args, "engine_args", ())
        )
        try:
            if "outputs open 8 of 8, inputs open 8 of 8" not in engine.banner:
                raise RuntimeError("not every port opened: " + engine.banner)
            zv.drain(rtd + std, 3.0)
            cpu0, t0 = engine.cpu_seconds(), time.monotonic()
            received = zv.drain(rtd + std, args.seconds)
            cpu1, t1 = engine.cpu_seconds(), time.monotonic()
            rss, hwm = engine.memory_kib()
            tasks = os.listdir("/proc/%d/task" % engine.pid)
            threads = len(tasks)
            names = sorted(open("/proc/%d/task/%s/comm" % (engine.pid, t)).read().strip() for t in tasks)
            # Address space reserved (thread stacks and allocator arenas count here, not in RSS).
            with open("/proc/%d/status" % engine.pid) as f:
                vm = next(int(line.split()[1]) for line in f if line.startswith("VmSize:"))
        finally:
            engine.stop()
            if display:
                display.__exit__()
    return {
        "benchmark": "idle-window" if args.window else "idle",
        "seconds": round(t1 - t0, 1),
        "cpu_percent_of_one_core": round(100.0 * (cpu1 - cpu0) / (t1 - t0), 3),
        "rss_mib": round(rss / 1024, 1),
        "peak_rss_mib": round(hwm / 1024, 1),
        "threads": threads,
        "thread_names": names,
        "address_space_mib": round(vm / 1024, 1),
        "bytes_from_outputs": received,
    }


def line_gone(args):
    """The CPU the engine uses while the lines of an input and of an RTD output are gone (adapters
    pulled: the device names point nowhere) and the engine tries them again once a second."""
    with zv.DataDir(args.data_parent) as data:
        court_link = os.path.join(data, "ttyCOURT1")
        board_link = os.path.join(data, "ttyBOARD1")
        court, board = zv.Pty(), zv.Pty()
        os.symlink(court.path, court_link)
        os.symlink(board.path, board_link)
        zv.write_config(data, zv.venue_json(8, inputs=[(court_link, 1, 1)], outputs=[(board_link, zv.OUTPUT_RTD)]))
        engine = zv.Engine(data)
        try:
            zv.drain([board], 2.0)
            court.close()
            board.close()
            os.unlink(court_link)
            os.unlink(board_link)
            if not engine.wait_error(b"line lost", 10.0):
                raise RuntimeError("the engine never reported the lost lines")
            time.sleep(1.0)
            cpu0, t0 = engine.cpu_seconds(), time.monotonic()
            time.sleep(args.seconds)
            cpu1, t1 = engine.cpu_seconds(), time.monotonic()
        finally:
            engine.stop()
    return {
        "benchmark": "line-gone",
        "seconds": round(t1 - t0, 1),
        "cpu_percent_of_one_core": round(100.0 * (cpu1 - cpu0) / (t1 - t0), 3),
    }


def add_latency_arguments(p):
    p.add_argument("--presses", type=int, default=200)
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--data-parent", default=default_data_parent())
    p.add_argument("--floor-saves", type=int, default=200, help="saves of the save floor")
    p.add_argument("--window", action="store_true", help="with the operator window, on an Xvfb display of its own")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="which", required=True)
    p = sub.add_parser("latency")
    add_latency_arguments(p)
    p = sub.add_parser("throughput")
    p.add_argument("--frames-per-input", type=int, default=1000)
    p.add_argument("--data-parent", default=default_data_parent())
    p.add_argument("--floor-saves", type=int, default=200, help="saves of the save floor")
    p = sub.add_parser("idle")
    p.add_argument("--seconds", type=float, default=60.0)
    p.add_argument("--data-parent", default=default_data_parent())
    p.add_argument("--window", action="store_true", help="with the operator window, on an Xvfb display of its own")
    p = sub.add_parser("boards")
    p.add_argument("--presses", type=int, default=60, help="cycles of a flash press and a score press")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--data-parent", default=default_data_parent())
    p.add_argument("--score-timeout", type=float, default=6.0,
                   help="seconds a score press may take to show (the network line's refresh is 5 s)")
    p = sub.add_parser("line-gone")
    p.add_argument("--seconds", type=float, default=20.0)
    p.add_argument("--data-parent", default=default_data_parent())
    args = parser.parse_args()
    result = {"latency": latency, "throughput": throughput, "idle": idle, "line-gone": line_gone,
              "boards": boards}[args.which](args)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
