"""A venue for the real programs: pseudo-terminal lines, a configuration written with
zeltennis-cfg, the headless engine as a child process, switch frames and RTD picture frames.

Used by the benchmarks (bench/) and the reliability scripts (tests/reliability/). Standard library
only.
"""

import binascii
import json
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import tty

SWITCH_FRAME_LENGTH = 39

# Output types and port kinds as the configuration stores them.
OUTPUT_RTD = 0
OUTPUT_MDP_STANDARD = 1
OUTPUT_MDP_BRENMOOR = 2
OUTPUT_MDP_ZORRIN = 3
PORT_SERIAL = 1
PORT_NETWORK = 2  # a TCP connection to a serial device server: the name is host:port

# RTD picture frame: STX ADDR CMD LEN_HI LEN_LO TEXT ETX CRC_HI CRC_LO (docs/rtd-framing.md).
RTD_STX = 0x02
RTD_ETX = 0x03
RTD_HEADER = 5
RTD_TRAILER = 3
RTD_MAX_TEXT = 8192


def now_ns():
    """CLOCK_MONOTONIC in ns: the clock of the engine's trace points (platform/trace_points.h), so
    that the harness's times and the engine's can be set against each other."""
    return time.clock_gettime_ns(time.CLOCK_MONOTONIC)


def switch_frame(number, text=None):
    """The 39-byte frame a switch box sends for switch `number` (three decimal digits)."""
    digits = text if text is not None else b"%03d" % number
    frame = bytearray(SWITCH_FRAME_LENGTH)
    frame[0] = 0x55
    frame[1] = 0xAA
    frame[6] = 0x06
    frame[8:18] = b"SWITCH\\MSG"
    frame[18 : 18 + len(digits[:3])] = digits[:3]
    return bytes(frame)


def crc16_ccitt_false(data):
    """CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF): binascii's CRC-CCITT, in C, so that
    checking a 4108-byte picture does not hold up the reading of the other lines."""
    return binascii.crc_hqx(data, 0xFFFF)


class RtdReader:
    """Whole RTD frames out of a byte stream, each with the time its first byte (STX) arrived."""

    def __init__(self):
        self.buffer = bytearray()
        self.base = 0  # stream offset of buffer[0]
        self.chunks = []  # (stream offset of a chunk's first byte, arrival time in ns)
        self.skipped = 0

    def feed(self, chunk, now_ns):
        """Adds bytes that arrived at now_ns; returns [(STX arrival ns, text)] of whole frames."""
        self.chunks.append((self.base + len(self.buffer), now_ns))
        self.buffer += chunk
        frames = []
        while True:
            start = self.buffer.find(bytes([RTD_STX]))
            if start < 0:
                self.skipped += len(self.buffer)
                self._drop(len(self.buffer))
                break
            if start:
                self.skipped += start
                self._drop(start)
            if len(self.buffer) < RTD_HEADER:
                break
            length = (self.buffer[3] << 8) | self.buffer[4]
            total = RTD_HEADER + length + RTD_TRAILER
            if length > RTD_MAX_TEXT:
                self.skipped += 1
                self._drop(1)
                continue
            if len(self.buffer) < total:
                break
            body = bytes(self.buffer[1 : RTD_HEADER + length])
            crc = (self.buffer[total - 2] << 8) | self.buffer[total - 1]
            if self.buffer[RTD_HEADER + length] != RTD_ETX or crc16_ccitt_false(body) != crc:
                self.skipped += 1
                self._drop(1)
                continue
            frames.append((self._arrival(self.base), body[RTD_HEADER - 1 :]))
            self._drop(total)
        return frames

    def _arrival(self, offset):
        ns = self.chunks[0][1]
        for off, t in self.chunks:
            if off > offset:
                break
            ns = t
        return ns

    def _drop(self, n):
        del self.buffer[:n]
        self.base += n
        # Keep the chunk that holds the new first byte and every later one.
        while len(self.chunks) > 1 and self.chunks[1][0] <= self.base:
            self.chunks.pop(0)


class Pty:
    """One pseudo-terminal pair: the engine opens `path`, we hold the master side."""

    def __init__(self):
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        self.path = os.ttyname(self.slave)
        os.set_blocking(self.master, False)

    def write_all(self, data, timeout=5.0):
        """Writes every byte as fast as the line takes them; returns the time of the last byte."""
        view = memoryview(data)
        deadline = time.monotonic() + timeout
        while view:
            try:
                n = os.write(self.master, view)
                view = view[n:]
            except BlockingIOError:
                if time.monotonic() > deadline:
                    raise TimeoutError("line does not take bytes")
                select.select([], [self.master], [], 0.05)
        return now_ns()

    def read_available(self):
        try:
            return os.read(self.master, 65536)
        except (BlockingIOError, OSError):
            return b""

    def close(self):
        for fd in (self.master, self.slave):
            try:
                os.close(fd)
            except OSError:
                pass


def port_json(number, path, baud=115200, kind=PORT_SERIAL):
    return {"kind": kind, "number": number, "name": path, "baudRate": baud}


def venue_json(num_positions, inputs=(), outputs=(), players=0, max_set_score=7):
    """A configuration. inputs: (path, first controller, last controller); outputs: (path, type)
    or (path, type, port kind). Display position i is driven by controller i + 1 and enabled."""
    doc = {
        "numDsplyPositions": num_positions,
        "maxSetScore": max_set_score,
        "inputs": [],
        "outputs": [],
        "players": [{"number": n + 1, "name": "Player %03d" % (n + 1)} for n in range(players)],
        "dsplyPositions": [],
    }
    for k, (path, first, last) in enumerate(inputs):
        mapping = [(first - 1 + i) if first - 1 + i < num_positions else -1 for i in range(8)]
        doc["inputs"].append(
            {
                "port": port_json(k + 1, path),
                "firstController": first,
                "lastController": last,
                "inputType": 0,
                "dsplyPosMap": mapping,
            }
        )
    for k, output in enumerate(outputs):
        path, kind = output[0], output[1]
        port_kind = output[2] if len(output) > 2 else PORT_SERIAL
        doc["outputs"].append({"port": port_json(100 + k, path, kind=port_kind), "outputType": kind})
    for i in range(num_positions):
        p = {"controller": i + 1, "enabled": 1}
        if players:
            p["homePlayers"] = [(2 * i) % players + 1, 0]
            p["visitorPlayers"] = [(2 * i + 1) % players + 1, 0]
        doc["dsplyPositions"].append(p)
    return doc


def build_dir():
    return os.environ.get(
        "ZELTEN_BUILD", os.path.join(os.path.dirname(__file__), "..", "..", "build")
    )


def program(name):
    path = os.path.join(build_dir(), "bin", name)
    if not os.path.exists(path):
        raise SystemExit("%s not found: build first (scripts/build build)" % path)
    return os.path.abspath(path)


def write_config(data_dir, doc):
    # The generated venues leave courts without an input on purpose: the check's warnings about
    # them are shown only when the write fails.
    r = subprocess.run(
        [program("zeltennis-cfg"), "write", os.path.join(data_dir, "ZelTenCfg.dat")],
        input=json.dumps(doc).encode(),
        capture_output=True,
    )
    if r.returncode != 0:
        raise SystemExit("zeltennis-cfg write failed (%d): %s" % (r.returncode, r.stderr.decode()))


def dump_config(data_dir):
    """(exit code, parsed JSON or None, stderr) of zeltennis-cfg dump."""
    r = subprocess.run(
        [program("zeltennis-cfg"), "dump", os.path.join(data_dir, "ZelTenCfg.dat")],
        capture_output=True,
    )
    doc = json.loads(r.stdout) if r.returncode == 0 else None
    return r.returncode, doc, r.stderr.decode(errors="replace")


class Engine:
    """zeltennis --no-window in data_dir, started and waited for; with display (an X display
    such as ":5"), zeltennis with its window on that display instead. args: more arguments
    (--feed HOST:PORT); env: more environment variables (ZELTEN_TRACE)."""

    def __init__(self, data_dir, timeout=10.0, display=None, args=(), env=None):
        extra = list(args)
        more_env = dict(env or {})
        env = dict(os.environ)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"):
            env.pop(name, None)
        env.update(more_env)
        args = [program("zeltennis"), "--no-window"]
        if display is not None:
            env["DISPLAY"] = display
            env["QT_QPA_PLATFORM"] = "xcb"
            # Whatever the program keeps for its user stays in the data folder, not the home.
            env["XDG_DATA_HOME"] = os.path.join(data_dir, "xdg-data")
            args = [program("zeltennis")]
        self.proc = subprocess.Popen(
            args + extra,
            cwd=data_dir,
            stdout=subprocess.PIPE,
            stderr=subprocess.PIPE,
            env=env,
        )
        self.pid = self.proc.pid
        self.err = b""
        self.banner = self._wait_line(b"running in", timeout)

    def _wait_line(self, text, timeout):
        out = b""
        deadline = time.monotonic() + timeout
        fd = self.proc.stdout.fileno()
        while text not in out:
            left = deadline - time.monotonic()
            if left <= 0 or self.proc.poll() is not None:
                err = self.proc.stderr.read1(65536) if self.proc.poll() is not None else b""
                raise RuntimeError("engine did not start: %r %r" % (out, err))
            r, _, _ = select.select([fd], [], [], left)
            if r:
                chunk = os.read(fd, 4096)
                if not chunk:
                    continue
                out += chunk
        return out.decode(errors="replace")

    def wait_error(self, text, timeout):
        """Waits until standard error holds `text` (bytes); False at the deadline."""
        deadline = time.monotonic() + timeout
        fd = self.proc.stderr.fileno()
        while text not in self.err:
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            r, _, _ = select.select([fd], [], [], left)
            if r:
                chunk = os.read(fd, 65536)
                if not chunk:
                    return text in self.err
                self.err += chunk
        return True

    def cpu_seconds(self):
        """utime + stime of the whole process, from /proc/PID/stat."""
        with open("/proc/%d/stat" % self.pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        ticks = os.sysconf("SC_CLK_TCK")
        return (int(fields[11]) + int(fields[12])) / ticks

    def memory_kib(self):
        """(VmRSS, VmHWM) in KiB from /proc/PID/status."""
        values = {}
        with open("/proc/%d/status" % self.pid) as f:
            for line in f:
                key, _, rest = line.partition(":")
                if key in ("VmRSS", "VmHWM"):
                    values[key] = int(rest.split()[0])
        return values.get("VmRSS", 0), values.get("VmHWM", 0)

    def stop(self, timeout=15.0):
        """SIGTERM and the exit code; a non-zero code prints what the engine said on standard
        error (a sanitizer's report, for instance)."""
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.proc.returncode != 0:
            self.wait_error(b"\0never", 0.5)
            sys.stderr.write(self.err.decode(errors="replace")[-20000:])
        return self.proc.returncode

    def kill(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()


class VirtualDisplay:
    """An Xvfb display of its own (the server picks a free display number)."""

    def __init__(self, size="1280x800x24"):
        r, w = os.pipe()
        self.proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(w), "-screen", "0", size, "-nolisten", "tcp"],
            pass_fds=(w,),
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(r, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(r)
        self.name = ":" + number.decode().strip()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.terminate()
        self.proc.wait(10)


class DataDir:
    """A fresh folder for ZelTenCfg.dat and the input logs, removed at the end."""

    def __init__(self, parent=None, keep=False):
        if parent:
            os.makedirs(parent, exist_ok=True)
        self.path = tempfile.mkdtemp(prefix="zelten-", dir=parent)
        self.keep = keep

    def __enter__(self):
        return self.path

    def __exit__(self, *exc):
        if not self.keep:
            shutil.rmtree(self.path, ignore_errors=True)


def drain(ptys, seconds):
    """Reads and discards whatever the engine writes on these lines for a while."""
    deadline = time.monotonic() + seconds
    fds = {p.master: p for p in ptys}
    total = 0
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return total
        r, _, _ = select.select(list(fds), [], [], left)
        for fd in r:
            total += len(fds[fd].read_available())


def filesystem_of(path):
    """The type of the file system that holds path, from /proc/mounts."""
    path = os.path.realpath(path)
    best, kind = "", "?"
    with open("/proc/mounts") as f:
        for line in f:
            parts = line.split()
            mnt = parts[1]
            if (path == mnt or path.startswith(mnt.rstrip("/") + "/")) and len(mnt) >= len(best):
                best, kind = mnt, parts[2]
    return kind
