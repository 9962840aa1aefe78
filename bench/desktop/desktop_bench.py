#!/usr/bin/env python3
"""The whole desktop game under a real X server (Xvfb), started through the JVM launcher as a player starts it.

usage: desktop_bench.py [--build DIR] [--runs N] [--peerbench PATH] [--assets DIR ...]

For each run, on a fresh HOME and data directory:
  mapped   ms from exec until the game's window is mapped
  content  ms until the window shows more than 16 distinct colours (its first drawn content)
  title    CPU of the process tree over 5 s at rest on the title, % of one core (from 4 s after content)
  board    the same on level 1's board at rest (the start button clicked, 3 s to settle)
  rss      peak resident memory of the process tree (sum of VmHWM), MiB, at the end
Prints the median (min-max) of each, and the CPU figures against their targets (title <= 1 %, board <= 10 %).

With --assets given more than once, each run starts the game once on each of those asset trees in turn (the
launcher's --assets), and the figures of every tree after the first are also printed as ratios to the first's,
taken in the same run: how a change to the assets (a smaller font, say) moves start and memory.

With --peerbench, also runs that tool (Xvfb, the same game, Debian's Swell Foop and Klickety; install them
with bench/desktop/setup) in the same run and prints our start and memory as ratios to the peers' against the
targets (first content <= 0.5 x Swell Foop's, peak RSS <= 0.75 x Klickety's). Figures are wall-clock and
machine-dependent: this is a benchmark, not a test.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

DISPLAY = os.environ.get("PORCAMO_BENCH_DISPLAY", ":94")
WINDOW = (540, 960)  # the game's default window, pixels
DESIGN_WIDTH = 480.0


def x_env():
    return {**os.environ, "DISPLAY": DISPLAY}


def tree(pid):
    out, todo = [], [pid]
    while todo:
        p = todo.pop()
        out.append(p)
        try:
            todo += [int(k) for k in open(f"/proc/{p}/task/{p}/children").read().split()]
        except OSError:
            pass
    return out


def cpu_ticks(pids):
    total = 0
    for p in pids:
        try:
            f = open(f"/proc/{p}/stat").read().rsplit(")", 1)[1].split()
            total += int(f[11]) + int(f[12])
        except OSError:
            pass
    return total


def peak_rss(pids):
    total = 0
    for p in pids:
        try:
            for line in open(f"/proc/{p}/status"):
                if line.startswith("VmHWM:"):
                    total += int(line.split()[1])
        except OSError:
            pass
    return total / 1024


def cpu_over(pid, seconds):
    pids = tree(pid)
    c0, w0 = cpu_ticks(pids), time.monotonic()
    time.sleep(seconds)
    return (cpu_ticks(tree(pid)) - c0) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - w0) * 100


def window_of(pid_name):
    r = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", pid_name], capture_output=True, text=True,
                       env=x_env(), timeout=5)
    ids = r.stdout.split()
    return ids[0] if ids else None


def colours(wid):
    r = subprocess.run(["import", "-window", wid, "-resize", "25%", "-format", "%k\n", "info:"],
                       capture_output=True, text=True, env=x_env(), timeout=5)
    try:
        return int((r.stdout.split() or ["0"])[0])
    except ValueError:
        return 0


def click(wid, design_x, design_y):
    """A click at a design point (y up) of the default window."""
    ppu = WINDOW[0] / DESIGN_WIDTH
    px, py = round(design_x * ppu), round(WINDOW[1] - design_y * ppu)
    subprocess.run(["xdotool", "mousemove", "--window", wid, str(px), str(py), "click", "1"], env=x_env(),
                   timeout=5, check=True)


def driver(game, script):
    proc = subprocess.run([game, "--headless", "--script", "-"], input=script, text=True, capture_output=True,
                          timeout=120)
    return [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]


def centre(node):
    x, y, w, h = node["box"]
    return (x + w / 2, y + h / 2)


def way_to_board(game):
    """The taps (design points) from the title to level 1's board, found with the headless driver on the
    window's screen: the title's start button, then, if a level selection comes, its first item that leads
    to the board."""
    head = "screen %d %d\nset UDHOWTOPLAY 1\nlaunch\nadvance 3\n" % WINDOW  # past the logo
    dumps = driver(game, head + "dump\n")
    items = [n for n in dumps[-1]["nodes"] if n["type"] == "menuitem" and n.get("visible")]
    start = [n for n in items if "start" in n.get("image", "").lower()] or items
    taps = []
    for first in start:
        t1 = centre(first)
        d = driver(game, head + "tap %g %g\nadvance 1.5\ndump\n" % t1)[-1]
        if d["scene"] == "GameScene":
            return [t1]
        for n in [n for n in d["nodes"] if n["type"] == "menuitem" and n.get("visible")]:
            t2 = centre(n)
            d2 = driver(game, head + "tap %g %g\nadvance 1.5\ntap %g %g\nadvance 1.5\ndump\n" % (t1 + t2))[-1]
            if d2["scene"] == "GameScene" and d2["game"]["level"] == 1:
                return [t1, t2]
        taps = [t1]
    raise SystemExit("desktop_bench: no way from the title to level 1's board found (last try %s)" % taps)


def seed_data_dir(game, data_dir):
    """A data directory whose store says the rules were seen, so the board shows without the overlay."""
    driver(game, "datadir %s\nset UDHOWTOPLAY 1\nlaunch\nadvance 0.1\nquit\n" % data_dir)


def one(game, launcher, taps, extra=()):
    home = tempfile.mkdtemp(prefix="porcamo-bench-home-")
    data = os.path.join(home, "data")
    os.makedirs(data)
    seed_data_dir(game, data)
    env = {**x_env(), "HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_DATA_HOME": home + "/.local/share"}
    t0 = time.monotonic()
    proc = subprocess.Popen([launcher, "--datadir", data, *extra], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    mapped = content = None
    wid = None
    try:
        while time.monotonic() - t0 < 20 and wid is None:
            wid = window_of("Porcamo")
            if wid is None:
                time.sleep(0.004)
        mapped = (time.monotonic() - t0) * 1000 if wid else None
        while wid and time.monotonic() - t0 < 20:
            if colours(wid) > 16:
                content = (time.monotonic() - t0) * 1000
                break
            time.sleep(0.004)
        time.sleep(4)
        title = cpu_over(proc.pid, 5)
        board = None
        if wid:
            for t in taps:
                click(wid, *t)
                time.sleep(1.5)
            time.sleep(3)
            board = cpu_over(proc.pid, 5)
        rss = peak_rss(tree(proc.pid))
    finally:
        os.killpg(proc.pid, 15)
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            os.killpg(proc.pid, 9)
        shutil.rmtree(home, ignore_errors=True)
    return mapped, content, title, board, rss


def med(xs):
    xs = [x for x in xs if x is not None]
    return statistics.median(xs) if xs else None


def fmt(xs, unit):
    xs = [x for x in xs if x is not None]
    if not xs:
        return "n/a"
    return f"{statistics.median(xs):.1f}{unit} ({min(xs):.1f}-{max(xs):.1f})"


def peer_figures(peerbench, launcher, runs):
    cmd = [sys.executable, peerbench, "--runs", str(runs), "ours=" + launcher,
           "swell=dbus-run-session /usr/games/swell-foop", "klickety=dbus-run-session /usr/games/klickety"]
    if os.path.exists("/usr/games/sgt-samegame"):  # Debian's sgt-puzzles, the same-game puzzle
        cmd.append("samegame=/usr/games/sgt-samegame")
    out = subprocess.run(cmd, capture_output=True, text=True, timeout=3600).stdout
    print(out, end="")
    figures = {}
    for line in out.splitlines():
        m = re.match(r"(\S+)\s+mapped (\S+?)ms.*content (\S+?)ms.*rss (\S+?)MiB.*idle (\S+?)%", line)
        if m:
            figures[m.group(1)] = [float(v) if v != "n/a" else None for v in m.groups()[1:]]
    return figures


def compare_trees(trees, rows):
    names = ("mapped", "content", "title", "board", "rss")
    units = ("ms", "ms", "%", "%", "MiB")
    first = [med(c) for c in zip(*rows[trees[0]])]
    for t in trees:
        cols = list(zip(*rows[t]))
        print(f"assets {t}")
        print("  " + "  ".join(f"{n} {fmt(c, u)}" for n, c, u in zip(names, cols, units)))
        if t != trees[0]:
            ratios = [(med(c) / f) if med(c) is not None and f else None for c, f in zip(cols, first)]
            print("  to the first tree: " + "  ".join(
                f"{n} {'n/a' if r is None else f'{r:.3f} x'}" for n, r in zip(names, ratios)))


def verdict(value, limit):
    return "n/a" if value is None else ("met" if value <= limit else "NOT met")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--build", default="build", help="the build directory (porcamo, the JVM launcher)")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--peerbench", help="the side-by-side tool; runs it with Swell Foop and Klickety")
    ap.add_argument("--assets", action="append", default=[],
                    help="an asset tree to start the game on (twice or more: compared, in turns)")
    opts = ap.parse_args()
    launcher = os.path.abspath(os.path.join(opts.build, "porcamo"))
    for tool in ("Xvfb", "xdotool", "import"):
        if not shutil.which(tool):
            raise SystemExit("desktop_bench: %s is missing (bench/desktop/setup installs it)" % tool)
    taps = way_to_board(launcher)
    xvfb = subprocess.Popen(["Xvfb", DISPLAY, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    trees = [os.path.abspath(t) for t in opts.assets] or [None]
    rows = {t: [] for t in trees}
    try:
        for _ in range(opts.runs):
            for t in trees:
                rows[t].append(one(launcher, launcher, taps, ("--assets", t) if t else ()))
    finally:
        xvfb.terminate()
        xvfb.wait(5)
    if len(trees) > 1:
        compare_trees(trees, rows)
    cols = list(zip(*rows[trees[0]]))
    print(f"porcamo    mapped {fmt(cols[0], 'ms')}  content {fmt(cols[1], 'ms')}  title {fmt(cols[2], '%')}  "
          f"board {fmt(cols[3], '%')}  rss {fmt(cols[4], 'MiB')}")
    print(f"target: CPU at rest on the title <= 1 % of a core: {verdict(med(cols[2]), 1.0)}")
    print(f"target: CPU at rest on a level-1 board <= 10 % of a core: {verdict(med(cols[3]), 10.0)}")
    print(f"target: CPU at rest on a level-1 board <= 1.5 % of a core: {verdict(med(cols[3]), 1.5)}")
    if opts.peerbench:
        peers = peer_figures(opts.peerbench, launcher, opts.runs)
        ours, swell, klickety = peers.get("ours"), peers.get("swell"), peers.get("klickety")
        if ours and swell and swell[1]:
            r = ours[1] / swell[1]
            print(f"target: first content <= 0.5 x Swell Foop's: {r:.2f} x, {verdict(r, 0.5)}")
        if ours and klickety and klickety[2]:
            r = ours[2] / klickety[2]
            print(f"target: peak RSS <= 0.75 x Klickety's: {r:.2f} x, {verdict(r, 0.75)}")
            if med(cols[4]):
                r = med(cols[4]) / klickety[2]
                print(f"target: peak RSS on a board (this run's) <= 0.3 x Klickety's: {r:.2f} x, {verdict(r, 0.3)}")
        samegame = peers.get("samegame")
        if ours and samegame and samegame[1] and samegame[2]:
            print(f"against the same-game puzzle: first content {ours[1] / samegame[1]:.2f} x, "
                  f"peak RSS {ours[2] / samegame[2]:.2f} x")


if __name__ == "__main__":
    main()
