#!/usr/bin/env python3
"""A whole match on a court, played by switch frames on a pseudo-terminal into the real program
(stopped and started again between sets 2 and 3), gives exactly one result with the right sets
and winner: in `zeltennis-cfg results --format json`, in its CSV, on the retained `results` topic
of the live feed and as one `results/ended` message, against a real Mosquitto broker.
"""

import calendar
import csv
import io
import json
import os
import select
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import zelvenue as zv  # noqa: E402

PREFIX = "zeltennis/venue"
# Orvale controller 1 on the first input: switch 1 moves the item (set 1, set 2, set 3, winner),
# switch 3 gives the home side a game (or its winner mark), switch 4 the visitor.
NEXT_ITEM, HOME, VISITOR = 1, 3, 4


def wait_until(what, done, timeout=30.0):
    deadline = time.monotonic() + timeout
    while True:
        value = done()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class Broker:
    def __init__(self, folder):
        for _ in range(5):
            self.port = free_port()
            conf = os.path.join(folder, "mosquitto.conf")
            with open(conf, "w") as f:
                f.write("persistence false\nallow_anonymous true\nlistener %d 127.0.0.1\n" % self.port)
            self.log = open(os.path.join(folder, "mosquitto.log"), "wb")
            self.proc = subprocess.Popen(["mosquitto", "-c", conf], stdout=self.log, stderr=self.log)
            deadline = time.monotonic() + 10
            while self.proc.poll() is None and time.monotonic() < deadline:
                if accepts(self.port):
                    return
                time.sleep(0.02)
            self.stop()
        raise RuntimeError("mosquitto did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class Subscriber:
    """mosquitto_sub on the court and results topics: every message with its retain flag."""

    def __init__(self, port):
        self.proc = subprocess.Popen(
            ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-q", "1", "-F", "%r %t %p",
             "-t", PREFIX + "/court/1", "-t", PREFIX + "/results", "-t", PREFIX + "/results/ended"],
            stdout=subprocess.PIPE,
        )
        self.buffer = b""
        self.messages = []  # (retained, topic, payload)

    def poll(self):
        fd = self.proc.stdout.fileno()
        while select.select([fd], [], [], 0)[0]:
            chunk = os.read(fd, 65536)
            if not chunk:
                break
            self.buffer += chunk
        *lines, self.buffer = self.buffer.split(b"\n")
        for line in lines:
            retained, topic, payload = line.decode().split(" ", 2)
            self.messages.append((retained == "1", topic, json.loads(payload) if payload else None))
        return self.messages

    def newest(self, topic):
        found = [m for m in self.poll() if m[1] == PREFIX + "/" + topic]
        return found[-1][2] if found else None

    def stop(self):
        self.proc.terminate()
        self.proc.wait(10)


def cfg_results(folder, fmt):
    r = subprocess.run([zv.program("zeltennis-cfg"), "results", "--format", fmt, folder], capture_output=True)
    assert r.returncode == 0, r.stderr.decode()
    return r.stdout.decode("utf-8")


def main():
    with tempfile.TemporaryDirectory() as folder:
        broker = Broker(folder)
        sub = Subscriber(broker.port)
        court = zv.Pty()
        engine = None
        try:
            data = os.path.join(folder, "venue")
            os.mkdir(data)
            doc = zv.venue_json(1, inputs=[(court.path, 1, 1)], players=2)
            doc["players"] = [{"number": 1, "name": "Ann Lee"}, {"number": 2, "name": "Zoë Ané"}]
            zv.write_config(data, doc)

            def start():
                e = zv.Engine(data, args=("--feed", "127.0.0.1:%d" % broker.port))
                assert e.wait_error(b"Live feed: connected", 20), e.err
                return e

            def games(home, visitor):
                # A blank set score becomes 0 at the first game given: one press more each.
                for _ in range(home + 1):
                    court.write_all(zv.switch_frame(HOME))
                for _ in range(visitor + 1):
                    court.write_all(zv.switch_frame(VISITOR))

            def court_sets(home, visitor):
                c = sub.newest("court/1")
                return c and c["home"]["sets"] == home and c["visitor"]["sets"] == visitor

            engine = start()
            games(6, 4)
            court.write_all(zv.switch_frame(NEXT_ITEM))
            games(3, 6)
            wait_until("sets 6-4 3-6 on the feed", lambda: court_sets([6, 3, None], [4, 6, None]))
            # The program stops and starts again in the middle of the match.
            assert engine.stop() == 0
            restarted = time.time()
            engine = start()
            # The start resets the controller's item to set 1.
            court.write_all(zv.switch_frame(NEXT_ITEM) * 2)
            games(7, 5)
            court.write_all(zv.switch_frame(NEXT_ITEM))
            court.write_all(zv.switch_frame(HOME))  # the winner mark

            ended = wait_until("the match's end on results/ended", lambda: sub.newest("results/ended"))
            retained = wait_until(
                "the match on results", lambda: (sub.newest("results") or {}).get("matches")
            )
            # The feed: one message for the end, not retained; the day's list holds the match.
            endings = [m for m in sub.poll() if m[1] == PREFIX + "/results/ended"]
            assert len(endings) == 1, endings
            assert endings[0][0] is False, "results/ended must not be retained"
            assert len(retained) == 1, retained
            for match in (ended, retained[0]):
                assert match["home"]["sets"] == [6, 3, 7], match
                assert match["visitor"]["sets"] == [4, 6, 5], match
                assert match["winner"] == "home" and match["ended"] == "winner", match
            assert ended["schema"] == 1

            # zeltennis-cfg results: the same match, its start before the restart.
            doc = json.loads(cfg_results(data, "json"))
            assert len(doc["matches"]) == 1, doc
            match = doc["matches"][0]
            assert match["home"]["sets"] == [6, 3, 7] and match["visitor"]["sets"] == [4, 6, 5], match
            assert match["winner"] == "home" and match["ended"] == "winner", match
            assert match["visitor"]["players"][0] == {"number": 2, "name": "Zoë Ané"}, match
            assert match["id"] == ended["id"], (match["id"], ended["id"])
            start_utc = calendar.timegm(time.strptime(match["start"][:19], "%Y-%m-%dT%H:%M:%S"))
            assert start_utc < restarted, (match["start"], restarted)

            rows = list(csv.DictReader(io.StringIO(cfg_results(data, "csv").lstrip("\ufeff"))))
            assert len(rows) == 1, rows
            row = rows[0]
            sets = [(row["home set %d" % s], row["visitor set %d" % s]) for s in (1, 2, 3)]
            assert sets == [("6", "4"), ("3", "6"), ("7", "5")], sets
            assert row["winner"] == "home" and row["visitor player 1 name"] == "Zoë Ané", row
            print("one result with the right sets and winner, in JSON, CSV and on the feed")
        finally:
            if engine:
                code = engine.stop()
                assert code == 0, "engine exit %r" % code
            court.close()
            sub.stop()
            broker.stop()


if __name__ == "__main__":
    main()
