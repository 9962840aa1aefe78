#!/usr/bin/env python3
"""The web page against the desktop build, measured in the same run, as ratios.

usage: web_bench.py [--build DIR] [--page DIR ...] [--runs N] [--dpr N ...] [--keep DIR]

Each run measures, in turns so that the machine's noise falls on both alike:
  the page (bench/web/measure_page.mjs, Debian's chromium headless, a 540 x 960 viewport at each --dpr, a
  fresh profile): what it fetches before its first frame and in all (each body gzipped at level 9); the time
  from navigation to the end of its first frame step; the CPU of every browser process over 5 s at rest on the
  title (from 4 s after the first frame) and on level 1's board (3 s after it shows); the frames of level 100's
  clear, won by touch with the solver's taps, from 3.5 s after its last move ends, for a second, while the
  confetti falls (each frame's step on the page's main thread, and the CPU of every browser process per
  frame, the WebGL drawing included); the wasm heap on the title and after the clear.
  the desktop build (bench/desktop/desktop_bench.py's measure under Xvfb, with the native launcher in its
  540 x 960 window): start to first drawn content, CPU at rest on the title and on level 1's board, peak
  resident memory; and the same clear's frames drawn by its software renderer (bench_game's final clear
  frame at the page's canvas size).
Prints the medians side by side, the ratios and the targets: <= 3 MB gzipped before the first frame; first
frame <= 1.5 x the launcher's first content; at rest <= 1 % of a core; the clear's frame <= 0.5 x the desktop's.
Needs the normal build (porcamo_native, bench_game, porcamo_solver), the web build, `npm ci` in tests/web and
bench/desktop/setup's X tools. A benchmark, not a test: its figures are wall-clock and machine-dependent.
"""
import argparse
import gzip
import json
import os
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
sys.path.insert(0, os.path.join(REPO, "tests", "playthrough"))
sys.path.insert(0, os.path.join(REPO, "bench", "desktop"))
import desktop_bench  # noqa: E402
import game_driver  # noqa: E402

WIDTH, HEIGHT = desktop_bench.WINDOW  # the page's viewport in CSS pixels is the desktop window's size
LAST_LEVEL = 100
PAGES_TO_LAST = 4  # level selection's "next" taps from page 1 to the last level's page
MOVE_MARGIN = 0.5  # seconds past a move's end before the next tap, for a page frame that comes late
CONFETTI_FROM, CONFETTI_SECONDS = 3.5, 1.0  # the span bench_game's final clear frame measures
CPU_SECONDS = 5.0


def seeded_store(game):
    """A store in which levels 1 to 99 are cleared with three stars, the how-to-play pages were seen and the
    sound is off."""
    folder = tempfile.mkdtemp(prefix="porcamo-web-bench-store-")
    try:
        sets = "".join("set UDSTAR%03d 3\n" % n for n in range(1, LAST_LEVEL))
        sets += "".join("set SOPEN%03d 1\n" % n for n in range(2, LAST_LEVEL + 1))
        status, _, err = game_driver.run(game, "datadir %s\n%sset UDHOWTOPLAY 1\nset SOUNDFLG 1\nlaunch\nadvance 0.1\nquit\n"
                                         % (folder, sets))
        if status != 0:
            raise SystemExit("web_bench: the store could not be seeded: " + err)
        with open(os.path.join(folder, "store.sqlite"), "rb") as f:
            return f.read()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def visible_item(dump, image):
    for node in dump["nodes"]:
        if node["type"] == "menuitem" and node.get("visible") and node.get("image", "").startswith(image):
            return desktop_bench.centre(node)
    raise SystemExit("web_bench: %s shows no %s" % (dump["scene"], image))


def winning_taps(solver):
    out = tempfile.mktemp(prefix="porcamo-web-bench-", suffix=".txt")
    try:
        subprocess.run([solver, "--level", str(LAST_LEVEL), "--no-stars", "--sequences", out], check=True,
                       capture_output=True, timeout=300)
        for line in open(out):
            fields = line.split()
            if fields and fields[0] == str(LAST_LEVEL):
                return [tuple(int(v) for v in cell.split(",")) for cell in fields[1:]]
    finally:
        if os.path.exists(out):
            os.remove(out)
    raise SystemExit("web_bench: the solver found no win of level %d" % LAST_LEVEL)


def journey(game, solver, store):
    """Where the page is tapped (design points) and how long each of level 100's moves lasts, found with the
    headless driver on the page's screen and the seeded store."""
    folder = tempfile.mkdtemp(prefix="porcamo-web-bench-ref-")
    try:
        with open(os.path.join(folder, "store.sqlite"), "wb") as f:
            f.write(store)
        head = "screen %d %d\ndatadir %s\nlaunch\nadvance 2.5\n" % (WIDTH, HEIGHT, folder)
        _, dumps, _ = game_driver.run(game, head + "dump\n")
        start = visible_item(dumps[-1], "back/Title/Start")
        head += "tap %g %g\nadvance 1.5\n" % start
        _, dumps, _ = game_driver.run(game, head + "dump\n")
        level1, nxt = visible_item(dumps[-1], "back/Stage/Stage"), visible_item(dumps[-1], "back/Stage/Next")
        head += "tap %g %g\nadvance 1\n" % nxt * PAGES_TO_LAST
        _, dumps, _ = game_driver.run(game, head + "dump\n")
        last = [desktop_bench.centre(n) for n in dumps[-1]["nodes"]
                if n["type"] == "menuitem" and n.get("visible") and n.get("image", "").startswith("back/Stage/Stage")][-1]
        head += "tap %g %g\nadvance 1\n" % last
        cells, visible = game_driver.cell_centres(game, (WIDTH, HEIGHT))
        taps = winning_taps(solver)
        steps = 80  # a move's end looked for in tenths of a second, up to 8 s
        script = head + "dump\n" + "".join("tap %g %g\n" % cells[t] + "advance 0.1\ndump\n" * steps for t in taps)
        status, dumps, err = game_driver.run(game, script)
        if status != 0 or dumps[0]["scene"] != "GameScene" or dumps[0]["game"]["level"] != LAST_LEVEL:
            raise SystemExit("web_bench: the way to level %d's board does not lead there: %s" % (LAST_LEVEL, err))
        moves = []
        for k, t in enumerate(taps):
            after = dumps[1 + k * steps:1 + (k + 1) * steps]
            end = next((i for i, d in enumerate(after) if not d["game"]["moveInProgress"]), None)
            if end is None:
                raise SystemExit("web_bench: level %d's move %d did not end within 8 s" % (LAST_LEVEL, k + 1))
            moves.append((cells[t], (end + 1) * 0.1))
        if dumps[-1]["game"]["phase"] not in ("clearing", "cleared"):
            raise SystemExit("web_bench: the solver's taps did not clear level %d in the driver" % LAST_LEVEL)
        return {"start": start, "level1": level1, "next": nxt, "last": last, "moves": moves}, visible
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def css(point, visible):
    """A design point (y up) to the page's CSS pixels: the window's shape fills the canvas unboxed."""
    scale = WIDTH / visible[0]
    return [point[0] * scale, (visible[1] - point[1]) * scale]


def page_plan(url, chromium, dpr, store, way, visible, profile, shot):
    moves = [css(p, visible) + [d + MOVE_MARGIN] for p, d in way["moves"]]
    # The last move's wait is its own length, so the confetti's span counts from the move's end.
    moves[-1][2] = way["moves"][-1][1]
    return {"url": url, "chromium": chromium, "width": WIDTH, "height": HEIGHT, "dpr": dpr, "profile": profile,
            "shot": shot, "store": store_entries(store), "cpuSeconds": CPU_SECONDS,
            "confetti": {"from": CONFETTI_FROM, "seconds": CONFETTI_SECONDS},
            "taps": {"start": css(way["start"], visible), "level1": css(way["level1"], visible),
                     "next": css(way["next"], visible), "pagesToLast": PAGES_TO_LAST,
                     "level100": css(way["last"], visible), "moves100": moves}}


def store_entries(store):
    """The keys and values of a store file, as the page's saves take them: "key\nvalue\n" each."""
    folder = tempfile.mkdtemp(prefix="porcamo-web-bench-entries-")
    try:
        with open(os.path.join(folder, "store.sqlite"), "wb") as f:
            f.write(store)
        db = sqlite3.connect(os.path.join(folder, "store.sqlite"))
        try:
            return "".join("%s\n%d\n" % row for row in db.execute("SELECT key, value FROM entries"))
        finally:
            db.close()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def last_level_won(saves):
    """Whether the page's saves ("key\nvalue\n" each) hold level 100's stars (its clear was written)."""
    lines = saves.split("\n")
    values = dict(zip(lines[0::2], lines[1::2]))
    return int(values.get("UDSTAR%03d" % LAST_LEVEL, "0")) >= 1


def measure_page(plan, work, tag):
    path = os.path.join(work, "plan-%s.json" % tag)
    with open(path, "w") as f:
        json.dump(plan, f)
    env = dict(os.environ, NODE_PATH=os.path.join(REPO, "tests", "web", "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "measure_page.mjs"), path], capture_output=True, text=True,
                         env=env, timeout=600)
    if out.returncode != 0:
        raise SystemExit("web_bench: the page run failed: " + out.stderr[-3000:])
    report = json.loads(out.stdout.strip().splitlines()[-1])
    with open(os.path.join(work, "report-%s.json" % tag), "w") as f:
        json.dump(report, f)
    report["won"] = last_level_won(report.pop("saves"))
    return report


def desktop_frame(bench_game, w, h):
    """bench_game's final clear frame (update and software draw, from 3.5 s into the fall), ms of CPU."""
    name = "BM_FinalClearFrame/w:%d/h:%d/all150:0" % (w, h)
    out = subprocess.run([bench_game, "--benchmark_filter=^%s/" % name, "--benchmark_format=json"],
                         capture_output=True, text=True, timeout=600, check=True)
    runs = [b for b in json.loads(out.stdout)["benchmarks"] if b["name"].startswith(name)]
    if not runs:
        raise SystemExit("web_bench: bench_game has no " + name)
    scale = {"ms": 1.0, "us": 1e-3, "ns": 1e-6}[runs[0]["time_unit"]]
    return runs[0]["cpu_time"] * scale, runs[0]["real_time"] * scale


def asset_bytes(build):
    """What the desktop build ships to play: the launcher (stripped, as a package ships it) and the asset
    tree, raw and each file gzipped."""
    launcher = os.path.join(build, "porcamo_native")
    stripped = tempfile.mktemp(prefix="porcamo-web-bench-launcher-")
    if shutil.which("strip") and subprocess.run(["strip", "-o", stripped, launcher]).returncode == 0:
        launcher = stripped
    files = [launcher]
    for root, _, names in os.walk(os.path.join(build, "Resources")):
        files += [os.path.join(root, n) for n in names]
    raw = packed = 0
    try:
        for path in files:
            with open(path, "rb") as f:
                data = f.read()
            raw += len(data)
            packed += len(gzip.compress(data, 9))
    finally:
        if os.path.exists(stripped):
            os.remove(stripped)
    return raw, packed


def med(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default=os.path.join(REPO, "build"))
    ap.add_argument("--page", action="append",
                    help="a page folder (default build-web/page); twice or more: each measured in turns, the "
                         "others' figures then compared with the first's")
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--dpr", type=int, action="append", help="device pixel ratios (default 1 and 2)")
    ap.add_argument("--keep", help="a folder to keep the plans, profiles and the clear's screenshot in")
    opts = ap.parse_args()
    dprs = opts.dpr or [1, 2]
    folders = [os.path.abspath(f) for f in opts.page or [os.path.join(REPO, "build-web", "page")]]
    game = os.path.abspath(os.path.join(opts.build, "porcamo_native"))
    solver = os.path.join(opts.build, "tools", "solver", "porcamo_solver")
    bench_game = os.path.join(opts.build, "bench", "game", "bench_game")
    for path in [game, solver, bench_game] + [os.path.join(f, "index.html") for f in folders]:
        if not os.path.exists(path):
            raise SystemExit("web_bench: %s is missing: build the normal and the web presets" % path)
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    for tool, why in ((chromium, "chromium"), (shutil.which("Xvfb"), "Xvfb"), (shutil.which("xdotool"), "xdotool")):
        if not tool:
            raise SystemExit("web_bench: %s is missing (./setup and bench/desktop/setup install it)" % why)
    if not os.path.isdir(os.path.join(REPO, "tests", "web", "node_modules", "puppeteer-core")):
        raise SystemExit("web_bench: puppeteer-core is missing: run npm ci in tests/web")

    work = opts.keep or tempfile.mkdtemp(prefix="porcamo-web-bench-")
    os.makedirs(work, exist_ok=True)
    store = seeded_store(game)
    way, visible = journey(game, solver, store)
    desktop_taps = desktop_bench.way_to_board(game)
    servers = [subprocess.Popen([sys.executable, os.path.join(REPO, "tools", "web", "serve"), "--port", "0", f],
                                stdout=subprocess.PIPE, text=True) for f in folders]
    xvfb = subprocess.Popen(["Xvfb", desktop_bench.DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    pages = {f: {d: [] for d in dprs} for f in folders}
    desk, frames = [], {d: [] for d in dprs}
    try:
        urls = [server.stdout.readline().strip() for server in servers]
        time.sleep(1)
        for run in range(opts.runs):
            desk.append(desktop_bench.one(game, game, desktop_taps))
            for d in dprs:
                for k, (folder, url) in enumerate(zip(folders, urls)):
                    tag = "page%d-dpr%d-run%d" % (k + 1, d, run)
                    profile = os.path.join(work, "profile-" + tag)
                    shutil.rmtree(profile, ignore_errors=True)
                    plan = page_plan(url, chromium, d, store, way, visible, profile,
                                     os.path.join(work, "clear-%s.png" % tag) if opts.keep else None)
                    pages[folder][d].append(measure_page(plan, work, tag))
                    if not opts.keep:
                        shutil.rmtree(profile, ignore_errors=True)
                frames[d].append(desktop_frame(bench_game, WIDTH * d, HEIGHT * d))
            print("run %d of %d measured" % (run + 1, opts.runs), file=sys.stderr, flush=True)
    finally:
        for server in servers:
            server.terminate()
            server.wait()
        xvfb.terminate()
        xvfb.wait(5)
        if opts.keep:
            with open(os.path.join(work, "desktop.json"), "w") as f:
                json.dump({"runs": desk, "frames": frames}, f)
        else:
            shutil.rmtree(work, ignore_errors=True)
    report(pages[folders[0]], desk, frames, asset_bytes(opts.build), opts.runs)
    if len(folders) > 1:
        compare_pages(folders, pages)


# The figures two page builds are compared by: (what, how it is read from one page run).
COMPARED = (
    ("gzipped before the first frame, MB", lambda p: p["load"]["beforeGzipped"] / 1e6),
    ("navigation -> first frame, ms", lambda p: p["load"]["firstFrameMs"]),
    ("title, music on: renderer CPU %", lambda p: p["titleMusic"]["cpu"].get("renderer", 0)),
    ("title, sound off: renderer CPU %", lambda p: p["title"]["cpu"].get("renderer", 0)),
    ("board at rest: renderer CPU %", lambda p: p["board"]["cpu"].get("renderer", 0)),
    ("board at rest: GPU process CPU %", lambda p: p["board"]["cpu"].get("gpu", 0)),
    ("board at rest: frames/s", lambda p: p["board"]["framesPerSecond"]),
    ("board at rest: frame step, ms", lambda p: p["board"]["frameMs"]),
    ("level 100 clear: frame step, ms", lambda p: p["clear"]["frameMs"]),
    ("level 100 clear: longest frame step, ms", lambda p: p["clear"]["longestFrameMs"]),
    ("level 100 clear: frames/s", lambda p: p["clear"]["framesPerSecond"]),
    ("level 100 clear: renderer CPU per frame, ms",
     lambda p: p["clear"]["cpu"].get("renderer", 0) * 10 / max(p["clear"]["framesPerSecond"], 1e-9)),
)


def compare_pages(folders, pages):
    """The figures of every page after the first beside the first's, as ratios, measured in the same runs."""
    print()
    for k, folder in enumerate(folders):
        print("page %d: %s" % (k + 1, folder))
    for d in pages[folders[0]]:
        head = ["dpr %d" % d] + ["page %d" % (k + 1) for k in range(len(folders))] + \
               ["page %d / page 1" % (k + 1) for k in range(1, len(folders))]
        rows = [head]
        for what, read in COMPARED:
            values = [med([read(p) for p in pages[f][d]]) for f in folders]
            rows.append([what] + ["%.2f" % v for v in values] +
                        ["%.2f x" % (v / values[0]) if values[0] else "n/a" for v in values[1:]])
        widths = [max(len(r[i]) for r in rows) for i in range(len(head))]
        for r in rows:
            print("  ".join(v.ljust(w) for v, w in zip(r, widths)).rstrip())


def report(pages, desk, frames, desktop_bytes, runs):
    mapped, content, title, board, rss = (med(c) for c in zip(*desk))
    rows = []  # (what, page, desktop, ratio, target, verdict)

    def row(what, page, desktop, ratio=None, target="", ok=None):
        rows.append((what, page, desktop, "" if ratio is None else "%.2f x" % ratio, target,
                     "" if ok is None else ("met" if ok else "NOT met")))

    first = next(iter(pages))
    load = [p["load"] for p in pages[first]]
    before = med([l["beforeGzipped"] for l in load]) / 1e6
    row("bytes before the first frame, gzipped", "%.2f MB" % before, "-", None, "<= 3 MB", before <= 3.0)
    row("bytes before the first frame, raw", "%.2f MB" % (med([l["beforeBytes"] for l in load]) / 1e6), "-")
    row("bytes in all, gzipped (desktop: stripped launcher + asset tree)", "%.2f MB" % (med([l["allGzipped"] for l in load]) / 1e6),
        "%.2f MB" % (desktop_bytes[1] / 1e6), med([l["allGzipped"] for l in load]) / desktop_bytes[1])
    row("bytes in all, raw", "%.2f MB" % (med([l["allBytes"] for l in load]) / 1e6), "%.2f MB" % (desktop_bytes[0] / 1e6),
        med([l["allBytes"] for l in load]) / desktop_bytes[0])
    for d, reports in pages.items():
        ff = med([p["load"]["firstFrameMs"] for p in reports])
        r = ff / content if content else None
        row("dpr %d: navigation -> first frame / start -> first content" % d, "%.0f ms" % ff,
            "%.0f ms" % content if content else "n/a", r, "<= 1.5 x", None if r is None else r <= 1.5)
        for key, what, desktop in (("titleMusic", "the title, its music on", title), ("title", "the title, sound off", title),
                                   ("board", "level 1's board, sound off", board)):
            rend = med([p[key]["cpu"].get("renderer", 0) for p in reports])
            gpu = med([p[key]["cpu"].get("gpu", 0) for p in reports])
            allc = med([p[key]["cpu"]["all"] for p in reports])
            fps = med([p[key]["framesPerSecond"] for p in reports])
            row("dpr %d: CPU at rest on %s, %% of a core (page: its renderer)" % (d, what), "%.1f %%" % rend,
                "%.1f %%" % desktop if desktop is not None else "n/a", rend / desktop if desktop else None,
                "<= 1 %", rend <= 1.0)
            row("dpr %d:   GPU process (SwiftShader) / every browser process; frames/s" % d,
                "%.1f %% / %.1f %%; %.1f" % (gpu, allc, fps), "-")
        clear = [p["clear"] for p in reports]
        step = med([c["frameMs"] for c in clear])
        longest = med([c["longestFrameMs"] for c in clear])
        rend = med([c["cpu"].get("renderer", 0) * 10 / c["framesPerSecond"] for c in clear if c["framesPerSecond"]])
        gpu = med([c["cpu"].get("gpu", 0) * 10 / c["framesPerSecond"] for c in clear if c["framesPerSecond"]])
        soft_cpu, soft_wall = med([f[0] for f in frames[d]]), med([f[1] for f in frames[d]])
        won = all(p["won"] for p in reports)
        row("dpr %d (%dx%d px): level %d clear, one frame (page: WebGL frame step; desktop: software)" % (
            d, WIDTH * d, HEIGHT * d, LAST_LEVEL), "%.2f ms" % step, "%.2f ms" % soft_wall, step / soft_wall,
            "<= 0.5 x", step / soft_wall <= 0.5)
        row("dpr %d:   its CPU: renderer / desktop update + software draw" % d, "%.2f ms" % rend,
            "%.2f ms" % soft_cpu, rend / soft_cpu)
        row("dpr %d:   its CPU in the GPU process (SwiftShader rasterising)" % d, "%.2f ms" % gpu, "-")
        row("dpr %d:   the longest frame step; frames/s; level %d won in every run" % (d, LAST_LEVEL),
            "%.2f ms; %.1f; %s" % (longest, med([c["framesPerSecond"] for c in clear]), "yes" if won else "NO"), "-")
        heap_t = med([p["heapTitle"] for p in reports]) / 2**20
        heap_c = med([p["heapClear"] for p in reports]) / 2**20
        row("dpr %d: wasm heap on the title / after the clear (desktop: peak RSS)" % d,
            "%.0f / %.0f MiB" % (heap_t, heap_c), "%.0f MiB" % rss if rss else "n/a",
            heap_c / rss if rss else None)
    errors = sorted({e for reports in pages.values() for p in reports for e in p["errors"]})
    widths = [max(len(str(r[i])) for r in rows + [("what", "page", "desktop", "ratio", "target", "")])
              for i in range(6)]
    line = lambda r: "  ".join(str(v).ljust(w) for v, w in zip(r, widths)).rstrip()  # noqa: E731
    print("web page against the desktop build (no audio device here), medians of %d run(s), %dx%d CSS pixels / window" % (runs, WIDTH,
                                                                                                   HEIGHT))
    print(line(("what", "page", "desktop", "ratio", "target", "")))
    for r in rows:
        print(line(r))
    files = pages[first][0]["load"]["files"]
    early = [f for f in files if f[3]]
    largest = sorted(early, key=lambda f: -f[2])[:4]
    print("the first load (dpr %d): %d files, %d of them before the first frame, the largest %s; the wasm in at "
          "%.0f ms, the last of them at %.0f ms, the first frame at %.0f ms" % (
              first, len(files), len(early), ", ".join("%s %.2f MB gz" % (f[0] or "index.html", f[2] / 1e6)
                                                      for f in largest),
              med([p["load"]["wasmMs"] or 0 for p in pages[first]]),
              med([p["load"]["lastBeforeMs"] for p in pages[first]]),
              med([p["load"]["firstFrameMs"] for p in pages[first]])))
    starts = [p.get("start") or {} for p in pages[first]]
    if all("wasmReady" in st and "context" in st for st in starts):
        print("  the wasm compiled and instantiated at %.0f ms; the canvas's context asked for at %.0f ms, made in "
              "%.0f ms" % (med([st["wasmReady"] for st in starts]), med([st["context"][0] for st in starts]),
                           med([st["context"][1] - st["context"][0] for st in starts])))
    for e in errors:
        print("page console error:", e)


if __name__ == "__main__":
    main()
