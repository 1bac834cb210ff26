#!/usr/bin/env python3
"""The tournament page (docs/overlay/tournament.html) in headless Chromium, driven through
chromedriver, against a real Mosquitto tournament broker with two venues: "centre" publishes to
it directly, "north" to a venue broker of its own that bridges to it. Both venues are the real
program with a court line on a pseudo-terminal; the page shows every venue's courts and the
results of the matches played on them.

  tournament_test.py [--screenshot FILE]

--screenshot also writes a picture of the page (docs/tournament-screenshot.png is made so).
"""

import argparse
import json
import os
import pwd
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import overlay_test as ov  # noqa: E402
import zelvenue as zv  # noqa: E402

PAGE = os.path.abspath(os.path.join(HERE, "..", "..", "docs", "overlay", "tournament.html"))
# Orvale controllers: switch 4k+1 moves controller k+1's item (set 1, 2, 3, winner), 4k+3 gives
# its home side a game (or the winner mark), 4k+4 its visitor side.
NEXT_ITEM, HOME, VISITOR = 1, 3, 4


class Broker:
    """Mosquitto on loopback ports of its own; websockets for the page, or a bridge that sends
    every zeltennis topic on to another broker."""

    def __init__(self, folder, websockets=False, bridge_to=None):
        os.makedirs(folder, exist_ok=True)
        for _ in range(5):
            self.port = ov.free_port()
            self.ws_port = ov.free_port() if websockets else None
            conf = os.path.join(folder, "mosquitto.conf")
            with open(conf, "w") as f:
                f.write("user %s\npersistence false\nallow_anonymous true\n" % pwd.getpwuid(os.geteuid()).pw_name)
                f.write("listener %d 127.0.0.1\n" % self.port)
                if websockets:
                    f.write("listener %d 127.0.0.1\nprotocol websockets\n" % self.ws_port)
                if bridge_to:
                    f.write("connection tournament\naddress 127.0.0.1:%d\n" % bridge_to)
                    f.write("topic zeltennis/# out 1\ncleansession true\nrestart_timeout 1\n")
            self.log = open(os.path.join(folder, "mosquitto.log"), "wb")
            self.proc = subprocess.Popen(["mosquitto", "-c", conf], stdout=self.log, stderr=self.log)
            deadline = time.monotonic() + 10
            while self.proc.poll() is None and time.monotonic() < deadline:
                if ov.accepts(self.port) and (not websockets or ov.accepts(self.ws_port)):
                    return
                time.sleep(0.02)
            self.stop()
        raise RuntimeError("mosquitto did not start")

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def venue(folder, name, line, courts, players):
    data = os.path.join(folder, name)
    os.mkdir(data)
    doc = zv.venue_json(courts, inputs=[(line.path, 1, courts)], players=len(players))
    doc["players"] = [{"number": n + 1, "name": p} for n, p in enumerate(players)]
    zv.write_config(data, doc)
    with open(os.path.join(data, "ZelTenFeed.json"), "w") as f:
        json.dump({"schema": 1, "venue": name}, f)
    return data


def play_set(line, controller, home, visitor):
    """Games of one set on the selected set item; a blank set score becomes 0 at its first game."""
    base = 4 * (controller - 1)
    line.write_all(zv.switch_frame(base + HOME) * (home + 1) + zv.switch_frame(base + VISITOR) * (visitor + 1))


def winner(line, controller, items_ahead, home=True):
    base = 4 * (controller - 1)
    line.write_all(zv.switch_frame(base + NEXT_ITEM) * items_ahead + zv.switch_frame(base + (HOME if home else VISITOR)))


def main():
    if not shutil.which("chromedriver") or not os.path.exists("/usr/bin/chromium"):
        print("skipped: chromium and chromium-driver are needed (scripts/install-deps)")
        sys.exit(77)
    ap = argparse.ArgumentParser()
    ap.add_argument("--screenshot")
    args = ap.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        tournament = Broker(os.path.join(folder, "tournament"), websockets=True)
        north_broker = Broker(os.path.join(folder, "north-broker"), bridge_to=tournament.port)
        centre_line, north_line = zv.Pty(), zv.Pty()
        engines, browser = [], None
        try:
            centre = venue(folder, "centre", centre_line, 2, ["Ann Lee", "Mia Ort", "Bo Sun", "Kai Berg"])
            north = venue(folder, "north", north_line, 1, ["Ida Holm", "Lea Vik"])
            for data, broker in ((centre, tournament), (north, north_broker)):
                engine = zv.Engine(data, args=("--feed", "127.0.0.1:%d" % broker.port))
                engines.append(engine)
                assert engine.wait_error(b"Live feed: connected", 20), engine.err
            browser = ov.Browser(folder)
            browser.call("POST", "/session/%s/window/rect" % browser.session, {"width": 1280, "height": 420})
            browser.open("file://%s?broker=ws://127.0.0.1:%d" % (PAGE, tournament.ws_port))

            # Both venues with their courts, from the retained messages.
            ov.wait_until("centre's courts", lambda: browser.text("venue-centre-court-2-home-names") == "Bo Sun")
            assert browser.text("venue-centre-court-1-visitor-names") == "Mia Ort"
            ov.wait_until("north's court through the bridge",
                          lambda: browser.text("venue-north-court-1-home-names") == "Ida Holm")
            ov.wait_until("both online", lambda: browser.text("venue-centre-status") == "online"
                          and browser.text("venue-north-status") == "online")
            assert browser.text("venue-north-results") == "No finished matches yet today."
            order = browser.script("return [...document.querySelectorAll('.venue')].map(v => v.id);")
            assert order == ["venue-centre", "venue-north"], order

            # North: a one-set match 6-1 for the home side. Centre: court 1 won by the visitor
            # 6-3 6-4, court 2 under way.
            play_set(north_line, 1, 6, 1)
            winner(north_line, 1, 3)
            play_set(centre_line, 1, 3, 6)
            centre_line.write_all(zv.switch_frame(NEXT_ITEM))
            play_set(centre_line, 1, 4, 6)
            winner(centre_line, 1, 2, home=False)
            play_set(centre_line, 2, 2, 1)

            ov.wait_until("north's result", lambda: "6-1" in (browser.text("venue-north-results") or ""))
            north_results = browser.text("venue-north-results")
            assert "Court 1: Ida Holm \u2013 Lea Vik6-1" in north_results, north_results
            ov.wait_until("centre's result", lambda: "3-6 4-6" in (browser.text("venue-centre-results") or ""))
            won = browser.script(
                "return [...document.querySelectorAll('#venue-centre-results .won')].map(e => e.textContent);")
            assert won == ["Mia Ort"], won
            ov.wait_until("centre court 2 under way",
                          lambda: browser.text("venue-centre-court-2-home-sets") == "2")
            assert browser.text("venue-centre-court-2-visitor-sets") == "1"
            png = browser.screenshot()
            assert png.startswith(b"\x89PNG"), "no picture"
            if args.screenshot:
                with open(args.screenshot, "wb") as f:
                    f.write(png)
            print("the tournament page shows both venues' courts and results")
        finally:
            if browser:
                browser.close()
            for engine in engines:
                code = engine.stop()
                assert code == 0, "engine exit %r" % code
            centre_line.close()
            north_line.close()
            north_broker.stop()
            tournament.stop()


if __name__ == "__main__":
    main()
