#!/usr/bin/env python3
"""Benchmarks of the real engine (build/bin/zeltennis --no-window) over pseudo-terminal lines.

  engine_bench.py latency    [--presses N] [--data-parent DIR] [--window] [--floor-saves N]
  engine_bench.py throughput [--frames-per-input N] [--data-parent DIR] [--floor-saves N]
  engine_bench.py idle       [--seconds S] [--window]
  engine_bench.py line-gone  [--seconds S]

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
    p = sub.add_parser("line-gone")
    p.add_argument("--seconds", type=float, default=20.0)
    p.add_argument("--data-parent", default=default_data_parent())
    args = parser.parse_args()
    result = {"latency": latency, "throughput": throughput, "idle": idle, "line-gone": line_gone}[args.which](args)
    print(json.dumps(result))


if __name__ == "__main__":
    main()
