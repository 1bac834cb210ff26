#!/usr/bin/env python3
"""The sample overlay page (docs/overlay/) in headless Chromium, driven through chromedriver,
against a Mosquitto broker's WebSocket listener fed by the real program: after a court frame on a
pseudo-terminal the page shows the new score.

  overlay_test.py [--screenshot FILE]

--screenshot also writes a picture of the page (docs/overlay-screenshot.png is made so).
"""

import argparse
import base64
import json
import os
import pwd
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import zelvenue as zv  # noqa: E402

PAGE = os.path.abspath(os.path.join(HERE, "..", "..", "docs", "overlay", "index.html"))
BRENMOOR = 1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wait_until(what, done, timeout=30.0):
    deadline = time.monotonic() + timeout
    while True:
        value = done()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def accepts(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


class Broker:
    def __init__(self, folder):
        for _ in range(5):
            self.port, self.ws_port = free_port(), free_port()
            conf = os.path.join(folder, "mosquitto.conf")
            with open(conf, "w") as f:
                f.write("user %s\npersistence false\nallow_anonymous true\n" % pwd.getpwuid(os.geteuid()).pw_name)
                f.write("listener %d 127.0.0.1\n" % self.port)
                f.write("listener %d 127.0.0.1\nprotocol websockets\n" % self.ws_port)
            self.log = open(os.path.join(folder, "mosquitto.log"), "wb")
            self.proc = subprocess.Popen(["mosquitto", "-c", conf], stdout=self.log, stderr=self.log)
            deadline = time.monotonic() + 10
            while self.proc.poll() is None and time.monotonic() < deadline:
                if accepts(self.port) and accepts(self.ws_port):
                    return
                time.sleep(0.02)
            self.stop()
        raise RuntimeError("mosquitto did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


class Browser:
    """Headless Chromium through chromedriver's WebDriver protocol."""

    def __init__(self, folder):
        self.port = free_port()
        self.driver = subprocess.Popen(
            ["chromedriver", "--port=%d" % self.port],
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
        )
        wait_until("chromedriver", lambda: accepts(self.port), 20)
        args = [
            "--headless=new",
            "--disable-gpu",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--window-size=480,400",
            "--user-data-dir=" + os.path.join(folder, "chromium-profile"),
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses to run as root with its sandbox
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:chromeOptions": {"binary": "/usr/bin/chromium", "args": args},
        }}}
        self.session = self.call("POST", "/session", caps)["sessionId"]

    def call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        req = urllib.request.Request(
            "http://127.0.0.1:%d%s" % (self.port, path),
            data=data,
            method=method,
            headers={"Content-Type": "application/json"},
        )
        with urllib.request.urlopen(req, timeout=60) as r:
            return json.loads(r.read())["value"]

    def open(self, url):
        self.call("POST", "/session/%s/url" % self.session, {"url": url})

    def script(self, source):
        return self.call("POST", "/session/%s/execute/sync" % self.session, {"script": source, "args": []})

    def text(self, element_id):
        return self.script(
            "const e = document.getElementById(%s); return e ? e.textContent : null;" % json.dumps(element_id)
        )

    def screenshot(self):
        return base64.b64decode(self.call("GET", "/session/%s/screenshot" % self.session))

    def close(self):
        try:
            self.call("DELETE", "/session/%s" % self.session)
        finally:
            self.driver.terminate()
            self.driver.wait(10)


def main():
    if not shutil.which("chromedriver") or not os.path.exists("/usr/bin/chromium"):
        print("skipped: chromium and chromium-driver are needed (scripts/install-deps)")
        sys.exit(77)
    ap = argparse.ArgumentParser()
    ap.add_argument("--screenshot")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        broker = Broker(folder)
        court = zv.Pty()
        engine = browser = None
        try:
            data = os.path.join(folder, "venue")
            os.mkdir(data)
            doc = zv.venue_json(2, inputs=[(court.path, 1, 2)], players=4)
            doc["controllerType"] = BRENMOOR  # page 1 of a Brenmoor controller scores points
            doc["players"] = [
                {"number": 1, "name": "Ann Lee"},
                {"number": 2, "name": "Mia Ort"},
                {"number": 3, "name": "Bo Sun"},
                {"number": 4, "name": "Kai Berg"},
            ]
            zv.write_config(data, doc)
            engine = zv.Engine(data, args=("--feed", "127.0.0.1:%d" % broker.port))
            assert engine.wait_error(b"Live feed: connected", 20), engine.err
            browser = Browser(folder)
            browser.open("file://%s?broker=ws://127.0.0.1:%d&prefix=zeltennis/venue&teams=1" % (PAGE, broker.ws_port))
            # The retained messages draw both courts at once.
            wait_until("court 1 on the page", lambda: browser.text("court-1-home-names") == "Ann Lee")
            assert browser.text("court-1-visitor-names") == "Mia Ort"
            assert browser.text("court-2-home-names") == "Bo Sun"
            assert browser.text("team-home-name") == "Home"
            assert browser.text("court-1-home-game") == "0"
            # Points for the home side of court 1, one for the visitor of court 2.
            for switch in (3, 3, 3, 8):
                court.write_all(zv.switch_frame(switch))
            wait_until("40 on court 1", lambda: browser.text("court-1-home-game") == "40")
            assert browser.text("court-1-visitor-game") == "0"
            wait_until("15 on court 2", lambda: browser.text("court-2-visitor-game") == "15")
            assert browser.text("court-2-home-game") == "0"
            # A game is given in set 1 (item: set 1, then the home button).
            court.write_all(zv.switch_frame(1))
            court.write_all(zv.switch_frame(3))
            wait_until("set 1 on court 1", lambda: browser.text("court-1-home-set1") == "0")
            if args.screenshot:
                court.write_all(zv.switch_frame(3))
                wait_until("set 1 at 1", lambda: browser.text("court-1-home-set1") == "1")
                with open(args.screenshot, "wb") as f:
                    f.write(browser.screenshot())
            else:
                png = browser.screenshot()
                assert png.startswith(b"\x89PNG"), "no picture"
            print("overlay shows the new scores")
        finally:
            if browser:
                browser.close()
            if engine:
                code = engine.stop()
                assert code == 0, "engine exit %r" % code
            court.close()
            broker.stop()


if __name__ == "__main__":
    main()
