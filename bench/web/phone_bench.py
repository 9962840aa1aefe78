#!/usr/bin/env python3
"""The page's first visit on a phone's network: one or more page folders, measured in turns in one run.

usage: phone_bench.py --game build/porcamo_native --page DIR [--page DIR ...] [--runs N] [--lighthouse DIR]

Each page folder is served by Debian's nginx on loopback with the site file the build makes (gzip, the page's
Content-Security-Policy), and opened by bench/web/phone_page.mjs in Debian's chromium as a phone (390 x 844 CSS
pixels at ratio 3, a fresh profile) on two lines emulated through CDP:
  slow 4G, as Lighthouse's mobile profile: 1.6 Mbit/s down, 750 kbit/s up, a 150 ms round trip, the CPU 4 x
  slower;
  10 Mbit/s down and up, a 40 ms round trip, the CPU 4 x slower;
and a second visit with the network offline (the page opened once before at full speed, its service worker
installed), the CPU 4 x slower.
It reports the medians of: the first frame and the first tap the game takes on the title's Start (tapped every
quarter of a second from the first frame) and level selection on show after it, in seconds from the
navigation's start; the bytes that had arrived
by each (as the host sent them, gzipped); the requests made before that tap. With --lighthouse (a folder where
`npm i -E lighthouse@12.2.3` was run), Lighthouse's mobile scores of each page and its total blocking time.
Targets on slow 4G: first frame <= 5 s, first accepted tap <= 5 s; offline: first frame <= 1.5 s; Lighthouse: performance >= 90, total
blocking time <= 600 ms. A benchmark, not a test: its figures are wall-clock and machine-dependent.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "playthrough"))
sys.path.insert(0, os.path.join(REPO, "tests", "web"))
import game_driver  # noqa: E402
from page_support import css  # noqa: E402
from web_app_test import start_nginx  # noqa: E402

WIDTH, HEIGHT = 390, 844
LINES = {"slow 4G": {"bits": 1_600_000, "upBits": 750_000, "latency": 150, "cpu": 4},
         "10 Mbit/s": {"bits": 10_000_000, "latency": 40, "cpu": 4},
         # A second visit: the build cached by the page's service worker on a first one, then no network at all.
         "offline": {"bits": 10_000_000, "latency": 40, "cpu": 4, "offline": True}}


def start_point(game):
    """The title's Start button in the page's CSS pixels, from the headless driver's layout of the title."""
    status, dumps, err = game_driver.run(game, "screen %d %d\nlanguage en\nlaunch\nadvance 3\ndump\n" % (WIDTH, HEIGHT))
    if status != 0 or not dumps:
        raise SystemExit("phone_bench: the title's layout run failed: " + err)
    _, visible = game_driver.cell_centres(game, (WIDTH, HEIGHT))
    for node in dumps[-1]["nodes"]:
        if (node.get("image") or "").startswith("back/Title/Start"):
            left, bottom, w, h = node["box"]
            return css((left + w / 2, bottom + h / 2), visible)
    raise SystemExit("phone_bench: no Start button on the title")


def visit(url, line, start, work, tag):
    plan = {"url": url, "chromium": shutil.which("chromium"), "profile": os.path.join(work, "profile-" + tag),
            "start": start, **line}
    path = os.path.join(work, "plan-%s.json" % tag)
    with open(path, "w") as f:
        json.dump(plan, f)
    env = dict(os.environ, NODE_PATH=os.path.join(REPO, "tests", "web", "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "phone_page.mjs"), path], capture_output=True, text=True,
                         env=env, timeout=400)
    shutil.rmtree(plan["profile"], ignore_errors=True)
    if out.returncode != 0:
        raise SystemExit("phone_bench: %s: %s" % (tag, out.stderr[-2000:]))
    return json.loads(out.stdout.strip().splitlines()[-1])


def lighthouse(folder, url, work, tag):
    out_path = os.path.join(work, "lighthouse-%s.json" % tag)
    subprocess.run([os.path.join(folder, "node_modules", ".bin", "lighthouse"), url, "--form-factor=mobile",
                    "--chrome-path=" + shutil.which("chromium"), "--chrome-flags=--headless=new --no-sandbox",
                    "--output=json", "--output-path=" + out_path, "--quiet"], check=True, timeout=300)
    with open(out_path) as f:
        lh = json.load(f)
    scores = {k: round(100 * (v["score"] or 0)) for k, v in lh["categories"].items()}
    audits = lh["audits"]
    # An audit Lighthouse could not make (its trace short of a mark it needs) has no value but its error.
    value = lambda name: audits[name].get("numericValue")  # noqa: E731
    errors = {name: audits[name].get("errorMessage") for name in ("total-blocking-time", "largest-contentful-paint")
              if value(name) is None}
    return {**scores, "tbt": value("total-blocking-time"), "lcp": value("largest-contentful-paint"),
            "fcp": value("first-contentful-paint"), "si": value("speed-index"), "errors": errors}


def med(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True, help="the normal build's porcamo_native (for the title's layout)")
    ap.add_argument("--page", action="append", required=True, help="a page folder (more than one: in turns)")
    ap.add_argument("--runs", type=int, default=3, help="visits of each page on each line (0: Lighthouse only)")
    ap.add_argument("--lighthouse", help="a folder with lighthouse@12.2.3 installed by npm")
    args = ap.parse_args()
    start = start_point(args.game)
    work = tempfile.mkdtemp(prefix="porcamo-phone-bench-")
    servers, urls = [], []
    try:
        for page in args.page:
            host = os.path.join(work, "host-%d" % len(servers))
            os.makedirs(host)
            proc, url = start_nginx(page, host, "")
            servers.append(proc)
            urls.append(url)
        results = {(p, name): [] for p in range(len(urls)) for name in LINES}
        for run in range(args.runs):
            for name, line in LINES.items():
                for p, url in enumerate(urls):
                    r = visit(url, line, start, work, "%d-%d-%s" % (run, p, name.split()[0]))
                    results[(p, name)].append(r)
                    print("run %d, %s, %s: %s" % (run + 1, name, args.page[p], r), flush=True)
        print()
        print("%-28s %-10s %8s %8s %9s %12s %12s %9s" % ("page", "line", "frame s", "tap s", "select s",
                                                           "KB by frame", "KB by tap", "req. tap"))
        for (p, name), rs in results.items():
            if not rs:
                continue
            f = lambda key: med([r[key] for r in rs])  # noqa: E731
            frame, tap = f("firstFrame"), f("firstTap")
            select = f("selectShown")
            print("%-28s %-10s %8.2f %8s %9s %12.0f %12s %9s" % (
                args.page[p][-28:], name, frame / 1000, "%.2f" % (tap / 1000) if tap is not None else "none",
                "%.2f" % (select / 1000) if select is not None else "none",
                f("bytesBeforeFrame") / 1000, "%.0f" % (f("bytesBeforeTap") / 1000) if tap is not None else "-",
                f("requestsBeforeTap")))
        if args.lighthouse:
            print()
            for p, url in enumerate(urls):
                lh = lighthouse(args.lighthouse, url, work, str(p))
                print("%-40s Lighthouse mobile: performance %d, accessibility %d, best practices %d, SEO %d; "
                      "total blocking time %s ms, largest paint %s s%s" % (
                          args.page[p][-40:], lh["performance"], lh["accessibility"], lh["best-practices"],
                          lh["seo"], "%.0f" % lh["tbt"] if lh["tbt"] is not None else "none",
                          "%.1f" % (lh["lcp"] / 1000) if lh["lcp"] is not None else "none",
                          "".join("; %s: %s" % kv for kv in lh["errors"].items())))
                if lh["fcp"] is not None and lh["si"] is not None:
                    print("%-40s first contentful paint %.1f s, speed index %.1f s" % ("", lh["fcp"] / 1000,
                                                                                       lh["si"] / 1000))
    finally:
        for proc in servers:
            proc.terminate()
            proc.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
