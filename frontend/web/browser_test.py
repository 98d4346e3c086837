#!/usr/bin/python3
"""Plays the web build in headless Chromium over its DevTools protocol and checks it.

    browser_test.py SITE_DIR [--game FILE] [--only NAME ...] [--shots DIR] [--frames-per-draw N]

Serves SITE_DIR on 127.0.0.1, starts Chromium with software WebGL 2 and drives the page."""
import argparse
import asyncio
import base64
import functools
import http.server
import json
import os
import shutil
import socketserver
import struct
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request
import zlib

import websockets


class Quiet(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(site):
    handler = functools.partial(Quiet, directory=site)
    server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, "http://127.0.0.1:%d/" % server.server_address[1]


class Page:
    """One tab of a headless Chromium, driven over the DevTools protocol."""

    def __init__(self, ws):
        self.ws = ws
        self.next_id = 0
        self.pending = {}
        self.console = []
        self.reader = asyncio.ensure_future(self.read())

    async def read(self):
        async for message in self.ws:
            m = json.loads(message)
            if "id" in m and m["id"] in self.pending:
                self.pending.pop(m["id"]).set_result(m)
            elif m.get("method") == "Runtime.exceptionThrown":
                self.console.append("exception: " + m["params"]["exceptionDetails"].get("exception", {}).get("description", "")[:600])

    async def call(self, method, **params):
        self.next_id += 1
        future = asyncio.get_event_loop().create_future()
        self.pending[self.next_id] = future
        await self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        m = await asyncio.wait_for(future, 120)
        if "error" in m:
            raise RuntimeError("%s: %s" % (method, m["error"]))
        return m["result"]

    async def eval(self, expression):
        r = await self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                            awaitPromise=True)
        if "exceptionDetails" in r:
            raise RuntimeError("%s: %s" % (expression, r["exceptionDetails"]))
        return r["result"].get("value")

    async def open(self, url, width=1280, height=720):
        await self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                        deviceScaleFactor=1, mobile=False)
        await self.call("Page.navigate", url=url)
        await self.wait_for("window.carfactory && window.carfactory.firstPicture !== null", 60)

    async def open_quietly(self, url):
        """Opens a page that may never show a picture."""
        await self.call("Page.navigate", url=url)
        await asyncio.sleep(0.5)
        await self.wait_for("window.carfactory !== undefined", 30)

    async def wait_for(self, expression, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if await self.eval(expression):
                    return True
            except RuntimeError:
                pass
            await asyncio.sleep(0.2)
        raise TimeoutError("not within %ss: %s" % (seconds, expression))

    async def screenshot(self, path=None):
        r = await self.call("Page.captureScreenshot", format="png")
        data = base64.b64decode(r["data"])
        if path:
            with open(path, "wb") as f:
                f.write(data)
        return data

    async def lines(self):
        return await self.eval("window.carfactory.lines")


class Chromium:
    def __init__(self, flags=()):
        self.profile = tempfile.mkdtemp(prefix="carfactory-chromium.")
        self.process = None
        self.flags = list(flags)

    async def start(self):
        binary = shutil.which("chromium") or "/usr/bin/chromium"
        self.process = subprocess.Popen(
            [binary, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--no-sandbox", "--no-first-run", "--no-default-browser-check",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--autoplay-policy=user-gesture-required",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile] + self.flags +
            ["about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file):
                with open(port_file) as f:
                    text = f.read().split()
                if len(text) >= 2:
                    break
            await asyncio.sleep(0.1)
        else:
            raise RuntimeError("Chromium did not start")
        self.port = int(text[0])

    async def page(self):
        with urllib.request.urlopen("http://127.0.0.1:%d/json/list" % self.port) as r:
            targets = json.load(r)
        target = next(t for t in targets if t["type"] == "page")
        ws = await websockets.connect(target["webSocketDebuggerUrl"], max_size=64 << 20)
        page = Page(ws)
        await page.call("Page.enable")
        await page.call("Runtime.enable")
        return page

    def stop(self):
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)


def png_pixels(data):
    """The pixels of an 8-bit RGB or RGBA PNG (what the browser's screenshots are)."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6) and body[12] == 0, "an unexpected PNG"
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def picture_problem(data):
    """Why a screenshot is no picture of the game (blank, one colour), or None."""
    width, height, channels, rows = png_pixels(data)
    counts = {}
    for y in range(0, height, 4):
        row = rows[y]
        for x in range(0, width, 4):
            key = row[x * channels:x * channels + 3]
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    top = max(counts.values())
    if len(counts) < 64:
        return "only %d colours" % len(counts)
    if top > 0.8 * total:
        return "%.0f%% of it is one colour" % (100.0 * top / total)
    return None


def scene_lines(lines):
    return [l for l in lines if l.startswith("scene ")]


# Game frames run in each of the browser's animation frames in the whole game's run.
FRAMES_PER_DRAW = 16


class Failed(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failed(what)
    print("  ok: " + what, flush=True)


async def whole_game(page, base, game, shots):
    """The bot plays from build index 0 to the mission's praise, as headless; the canvas shows
    the game at three moments; a reload keeps the save's unlockedLevels."""
    options = ["--autoplay", "--ads", "none", "--seed", "3", "--frame-time", "0.016666668",
               "--frames", "17000"]
    with tempfile.TemporaryDirectory() as data:
        headless = subprocess.run([game, "--headless", "--data-dir", data] + options,
                                  capture_output=True, text=True, timeout=120).stdout.splitlines()
    # Several game frames to each animation frame, the last drawn: the same run in minutes.
    query = ("?autoplay&ads=none&seed=3&frame-time=0.016666668&frames=17000&frames-per-draw=%d"
             % FRAMES_PER_DRAW)
    begin = time.monotonic()
    # A small window: the software rasteriser's time goes with the pixels, the bot's run not.
    await page.open(base + query, 640, 360)
    print("  first picture after %.2f s" % (time.monotonic() - begin), flush=True)
    moments = [("consent", 'scene "Consent"'), ("level 0", 'scene "GamePlay" at frame'),
               ("praise", None)]
    for name, line in moments:
        if line is None:
            await page.wait_for("window.carfactory.ended", 3600)
        else:
            await page.wait_for("window.carfactory.lines.some(l => l.startsWith(%s))"
                                % json.dumps(line), 600)
            await asyncio.sleep(1.0)
        data = await page.screenshot(os.path.join(shots, name.replace(" ", "-") + ".png"))
        problem = picture_problem(data)
        check(problem is None, "the canvas shows the game at %s (%s)" % (name, problem or "ok"))
    played = time.monotonic() - begin
    lines = await page.lines()
    frames = await page.eval("window.carfactory.frames")
    print("  %d frames in %.0f s at %d a picture: %.1f frames a second, %.2fx real time"
          % (frames, played, FRAMES_PER_DRAW, frames / played, frames / 60.0 / played), flush=True)
    check(await page.eval("window.carfactory.exitCode") == 0, "the run ends well")
    check(scene_lines(lines) == scene_lines(headless),
          "the scene order is the headless run's: %s" % scene_lines(lines))
    check(any('"Well done!"' in l for l in lines), "the mission's praise shows")
    save = await page.eval("""window.carfactory.storage""")
    check(save in ("loaded", "saved"), "the data folder is kept in IndexedDB (%s)" % save)

    # A reload starts from what IndexedDB kept.
    await page.open(base + "?scene=MainMenu&frames=30")
    await page.wait_for("window.carfactory.ended", 120)
    stored = await page.eval("""(() => {
        const dir = "/home/web_user/.local/share/io.carfactory.game/";
        const bytes = Module.FS.readFile(dir + "io.carfactory.game.txt");
        let text = ""; for (const b of bytes) text += String.fromCharCode(b);
        return btoa(text); })()""")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "save")
        with open(path, "wb") as f:
            f.write(base64.b64decode(stored))
        tool = os.path.join(os.path.dirname(game), "carfactory-save")
        record = json.loads(subprocess.run([tool, "dump", path], capture_output=True,
                                           text=True, check=True).stdout)
    check(record.get("unlockedLevels") == 8,
          "after a reload the save holds unlockedLevels 8 (%s)" % record.get("unlockedLevels"))


async def bad_option(page, base):
    """A page option the command line would refuse stops the game with the command line's line."""
    await page.open_quietly(base + "?level=9")
    await page.wait_for("window.carfactory.ended", 60)
    lines = await page.lines()
    check(await page.eval("window.carfactory.exitCode") == 2 and
          any("level" in l for l in lines), "?level=9 is refused as --level 9 is")


async def quality_option(page, base):
    """A quality given on the page's address holds over the stored one, as on the command line:
    `low` draws the 3D view at three quarters of the window from the first frame."""
    await page.open_quietly(base + "?scene=GamePlay&level=0&ads=none&quality=low&frames=20")
    await page.wait_for("window.carfactory.ended", 60)
    ended = [l for l in await page.lines() if "the run ended" in l]
    check(await page.eval("window.carfactory.exitCode") == 0 and ended and
          "3D view at 75% of the window" in ended[-1],
          "?quality=low is taken up (%s)" % (ended[-1] if ended else "no end line"))


async def pause_by_touch(page, base, shots):
    """A finger on PAUSE (where the 1280x720 screen shows it) stops the game's time."""
    await page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    await page.open(base + "?scene=GamePlay&level=0&ads=none&frames=240")
    await asyncio.sleep(2.0)
    await page.call("Input.dispatchTouchEvent", type="touchStart",
                    touchPoints=[{"x": 70, "y": 153, "id": 1}])
    await asyncio.sleep(0.3)
    await page.call("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    await asyncio.sleep(1.0)
    await page.screenshot(os.path.join(shots, "paused-by-touch.png"))
    await page.wait_for("window.carfactory.ended", 300)
    summary = next(l for l in await page.lines() if l.startswith('scene "GamePlay" after'))
    game_seconds = float(summary.split("(")[1].split(" s ")[0])
    await page.call("Emulation.setTouchEmulationEnabled", enabled=False)
    check(game_seconds < 8.0, "a touch on PAUSE stops the game's time (%s)" % summary)


async def touch(page, kind, points):
    """Dispatches one touch event of `points` (id: (x, y) in CSS pixels, every finger down) and
    waits until the page has it."""
    seen = await page.eval("window.__touchEvents || 0")
    await page.call("Input.dispatchTouchEvent", type=kind,
                    touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in points.items()])
    await page.wait_for("(window.__touchEvents || 0) > %d" % seen, 10)


async def touch_point(page, path, x=0.0, y=0.0):
    """Where a finger goes on the shown control at `path` (a stick pushed to x, y), in CSS
    pixels, as the touch bot finds it; None while it is not shown."""
    return await page.eval("""(() => {
        if (!Module.ccall("carfactory_touch_point", "number", ["string", "number", "number"],
                          [%s, %f, %f])) return null;
        const r = Module.canvas.getBoundingClientRect();
        return [r.left + Module.carfactoryPoint[0] * r.width,
                r.top + Module.carfactoryPoint[1] * r.height]; })()""" % (json.dumps(path), x, y))


async def step(page, frames):
    return await page.eval('Module.ccall("carfactory_step", "number", ["number"], [%d])' % frames)


async def active(page, path):
    return await page.eval('Module.ccall("carfactory_active", "number", ["string"], [%s])'
                           % json.dumps(path))


async def weld_by_touch(page, base, shots):
    """Fingers on the screen weld the first weld point of level 0: the left stick lowers the
    arm onto it, WELD goes down while the stick is still pushed, the stick's finger goes back
    to its centre and both are held until the point is done. The page's own loop is paused and the game stepped frame by frame between
    the touches, so the run does not depend on the machine's speed."""
    await page.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
    await page.open(base + "?scene=GamePlay&level=0&ads=none&frame-time=0.016666668")
    await page.eval("""(() => { Module.pauseMainLoop();
        window.__touchEvents = 0;
        for (const type of ["touchstart", "touchmove", "touchend"])
          window.addEventListener(type, () => { window.__touchEvents++; }, true);
        return true; })()""")
    point = "Car/WeldPoints/WeldPoint1"
    check(await active(page, point) == 1, "level 0 waits for its first weld point")
    stick = await touch_point(page, "Canvas/RoboticArmControls/LeftStick", 0.0, 1.0)
    check(stick is not None, "the left stick shows at %s" % stick)
    weld = None
    await touch(page, "touchStart", {1: stick})
    for frame in range(120):
        await step(page, 1)
        weld = await touch_point(page, "Canvas/WeldButton")
        if weld is not None:
            break
    check(weld is not None, "the stick lowers the arm onto the point and WELD shows (frame %d)"
          % frame)
    await touch(page, "touchStart", {1: stick, 2: weld})
    await step(page, 2)
    await page.screenshot(os.path.join(shots, "stick-and-weld.png"))
    # The stick's finger goes back to its centre (the arm stops there) and both stay down.
    rest = await touch_point(page, "Canvas/RoboticArmControls/LeftStick")
    await touch(page, "touchMove", {1: rest, 2: weld})
    welded = None
    for frame in range(400):
        await step(page, 1)
        if await active(page, point) == 0:
            welded = frame
            break
    await touch(page, "touchEnd", {})
    await page.call("Emulation.setTouchEmulationEnabled", enabled=False)
    check(welded is not None, "a finger held on WELD welds the point (%s frames)" % welded)


# A browser that keeps nothing: its storage refuses, the page says so once and plays on. A
# full quota aborts each write's transaction as it commits; a private window's (or a browser
# that forbids storage) refuses to open the database at all.
STORAGE_REFUSALS = [
    ("a full quota", """
        const openTransaction = IDBDatabase.prototype.transaction;
        IDBDatabase.prototype.transaction = function (names, mode) {
          const t = openTransaction.apply(this, arguments);
          if (mode === "readwrite") setTimeout(() => { try { t.abort(); } catch (e) {} }, 0);
          return t; };"""),
    ("a private window", """
        IDBFactory.prototype.open = function () {
          throw new DOMException("The user denied permission to access the database.",
                                 "InvalidStateError"); };"""),
]


async def storage_refused(page, base, refusal):
    """The page says once that the game's progress is not kept, and the game plays on."""
    script = (await page.call("Page.addScriptToEvaluateOnNewDocument",
                              source=refusal))["identifier"]
    try:
        await page.open(base + "?autoplay&ads=none&seed=3&frame-time=0.016666668&frames=1200"
                        "&frames-per-draw=8", 640, 360)
        await page.wait_for("window.carfactory.ended", 600)
        notice = await page.eval("""(() => { const n = document.getElementById("notice");
            return [getComputedStyle(n).display, n.textContent]; })()""")
        lines = await page.lines()
    finally:
        await page.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
    check(notice[0] == "block" and "does not keep the game's progress" in notice[1],
          "the page says: %s" % notice[1])
    check(sum("keeps no saves" in l for l in lines) == 1, "the refusal is said once")
    check(await page.eval("window.carfactory.exitCode") == 0 and
          await page.eval("window.carfactory.frames") == 1200 and
          any(l.startswith('scene "MainMenu" at frame') for l in lines),
          "the game plays on past the menu to its last frame")


async def run(site, game, shots, only):
    server, base = serve(site)
    chromium = Chromium()
    wanted = lambda part: only is None or part in only
    try:
        await chromium.start()
        page = await chromium.page()
        if wanted("option"):
            print("web test: an option the command line refuses", flush=True)
            await bad_option(page, base)
            await quality_option(page, base)
        if wanted("pause"):
            print("web test: a touch on PAUSE", flush=True)
            await pause_by_touch(page, base, shots)
        if wanted("weld"):
            print("web test: a stick and WELD held by touches", flush=True)
            await weld_by_touch(page, base, shots)
        if wanted("storage"):
            for name, refusal in STORAGE_REFUSALS:
                print("web test: " + name, flush=True)
                await storage_refused(page, base, refusal)
        if wanted("game"):
            print("web test: the whole game by the bot", flush=True)
            await whole_game(page, base, game, shots)
        if page.console:
            print("\n".join(page.console))
        check(not page.console, "no script errors on the page")
    finally:
        chromium.stop()
        server.shutdown()


async def shot(site, query, frames_wait, out):
    server, base = serve(site)
    chromium = Chromium()
    try:
        await chromium.start()
        page = await chromium.page()
        t0 = time.monotonic()
        await page.open(base + query)
        print("first picture after %.2f s" % (time.monotonic() - t0))
        await asyncio.sleep(frames_wait)
        await page.screenshot(out)
        for line in (await page.lines())[-30:]:
            print(line)
        print("\n".join(page.console))
    finally:
        chromium.stop()
        server.shutdown()


def main():
    global FRAMES_PER_DRAW
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--game", default="build/bin/carfactory",
                        help="the headless game, for the run the browser's must repeat")
    parser.add_argument("--shots", default=None, help="folder for the screenshots")
    parser.add_argument("--frames-per-draw", type=int, default=FRAMES_PER_DRAW,
                        help="game frames in each animation frame of the whole game's run "
                             "(1: at the display's rate, as a player sees it)")
    parser.add_argument("--only", nargs="+", default=None,
                        help="run only these parts: option, pause, weld, storage, game")
    parser.add_argument("--shot", nargs=3, metavar=("QUERY", "SECONDS", "PNG"),
                        help="only take one screenshot of the page with QUERY")
    a = parser.parse_args()
    if a.shot:
        asyncio.run(shot(a.site, a.shot[0], float(a.shot[1]), a.shot[2]))
        return 0
    FRAMES_PER_DRAW = max(1, min(64, a.frames_per_draw))
    shots = a.shots or tempfile.mkdtemp(prefix="carfactory-web-shots.")
    os.makedirs(shots, exist_ok=True)
    try:
        asyncio.run(run(a.site, os.path.abspath(a.game), shots, a.only))
    except (Failed, TimeoutError, RuntimeError) as e:
        print("web test FAILED: %s (screenshots in %s)" % (e, shots))
        return 1
    print("web test passed (screenshots in %s)" % shots)
    return 0


if __name__ == "__main__":
    sys.exit(main())
