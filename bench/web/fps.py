#!/usr/bin/python3
"""Frames per second of the page in headless Chromium with software WebGL, per quality, and the
time from the page's load to its first picture. Run it pinned to the cores to measure on, e.g.

    flock /work/wt/cores23.lock taskset -c 2,3 bench/web/fps.py build-web/site

    bench/web/fps.py SITE [--query Q] [--size 1280x720] [--seconds 10] [--qualities auto,low,high]
                          [--browser-flag=--disable-gpu-compositing ...]

Each figure counts the browser's animation frames (one game frame each) over --seconds, after
as long again for the `auto` scale to settle; Chromium inherits this process's cores."""
import argparse
import asyncio
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "frontend", "web"))
import browser_test as bt  # noqa: E402


async def measure(site, query, width, height, seconds, qualities, flags):
    server, base = bt.serve(site)
    chromium = bt.Chromium(flags)
    try:
        await chromium.start()
        page = await chromium.page()
        for quality in qualities:
            await page.open(base + query + "&quality=" + quality, width, height)
            first = await page.eval("window.carfactory.firstPicture")
            await asyncio.sleep(seconds)
            frames = await page.eval("""new Promise(done => {
                let n = 0; const begin = performance.now();
                function count(now) {
                  n++;
                  if (now - begin < %f) requestAnimationFrame(count);
                  else done([n, now - begin]); }
                requestAnimationFrame(count); })""" % (seconds * 1000.0))
            await page.eval("Module.pauseMainLoop(), true")
            lines = await page.lines()
            print("%-5s %5.1f fps (%d frames in %.1f s), first picture %.0f ms after the load"
                  % (quality, frames[0] * 1000.0 / frames[1], frames[0], frames[1] / 1000.0, first),
                  flush=True)
            for line in page.console + [l for l in lines if "error" in l.lower()][:5]:
                print("  " + line)
    finally:
        chromium.stop()
        server.shutdown()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--query", default="?scene=GamePlay&level=0&autoplay&ads=none")
    parser.add_argument("--size", default="1280x720")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--qualities", default="auto,low,high")
    parser.add_argument("--browser-flag", action="append", default=[],
                        help="a further Chromium flag, e.g. --disable-gpu-compositing")
    a = parser.parse_args()
    width, height = (int(v) for v in a.size.split("x"))
    asyncio.run(measure(a.site, a.query, width, height, a.seconds, a.qualities.split(","),
                        a.browser_flag))


if __name__ == "__main__":
    main()
