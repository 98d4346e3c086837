#!/usr/bin/python3
"""Plays the web build in headless Chromium over its DevTools protocol and checks it.

    browser_test.py SITE_DIR [--headless-game FILE] [--only NAME ...] [--shots DIR]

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
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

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
    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="carfactory-chromium.")
        self.process = None

    async def start(self):
        binary = shutil.which("chromium") or "/usr/bin/chromium"
        self.process = subprocess.Popen(
            [binary, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
             "--no-sandbox", "--no-first-run", "--no-default-browser-check",
             "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
             "--autoplay-policy=user-gesture-required",
             "--remote-debugging-port=0", "--user-data-dir=" + self.profile, "about:blank"],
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
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--shot", nargs=3, metavar=("QUERY", "SECONDS", "PNG"))
    a = parser.parse_args()
    if a.shot:
        asyncio.run(shot(a.site, a.shot[0], float(a.shot[1]), a.shot[2]))
        return 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
