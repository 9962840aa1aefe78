#!/usr/bin/env python3
"""The web page's saves, played in Debian's chromium headless by touch at 390 x 844, in tabs of one profile
(saves_tabs.mjs plays each scenario in a fresh one):
- two tabs, one clearing levels and one toggling the sound, in each order, and a tab open since before another
  won two levels clearing the first again: a tab opened after has the union of the progress and the last
  setting, and a tab left open hears of another's clear (its store, and the level selection it builds next);
- the site's quota shrunk below its use (the DevTools protocol's quota override, so that the browser itself
  aborts the transactions): the title's notice while nothing is saved, the setting and the clear made meanwhile
  saved by the first change after the quota is back, the notice gone, nothing lost in a new tab;
- two tabs writing the same keys in the same moment, before either hears of the other: the larger progress
  stays, and all tabs agree with the stored setting;
- a tab closed a few milliseconds after a clear's last write keeps the clear (the figures are printed);
- the browser refusing or granting persistent storage: asked at the first clear and at the next visit, never
  before; the title warns that the saves may be cleared only where it refused;
and no error in the consoles but the ones a full storage is expected to give.

Usage: web_saves_test.py --game build/porcamo_native --page build-web/page
"""
import argparse
import json
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import HEIGHT, HERE, WIDTH, chromium, css, difference, finish, served, work_folder  # noqa: E402
from web_test import gold_pixels  # noqa: E402
from web_title_test import region  # noqa: E402

# The winning cells of levels 1 and 2 (column from the left, row from the bottom).
WIN1 = [(0, 5), (5, 6), (3, 5), (1, 0)]
WIN2 = [(0, 6), (2, 4), (0, 0), (0, 0)]
# How long after the test hears of a clear's last write the tab is closed, in ms: at once, three times, and
# after the 15 ms at which the page's earlier whole-folder copies lost most clears.
CLOSE_DELAYS = (0, 0, 0, 15)


def notice_pixels(shot, crop):
    """How many pixels of a region (CSS pixels at 390 x 844) have the save notice's cream fill."""
    out = subprocess.run(["convert", shot, "-resize", "%dx%d!" % (WIDTH, HEIGHT), "-crop", crop, "+repage",
                          "-depth", "8", "txt:-"], capture_output=True, text=True, check=True)
    count = 0
    for line in out.stdout.splitlines()[1:]:
        r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        count += r > 235 and 225 < g < 252 and 185 < b < 232
    return count


def reference(game, work):
    """Where to tap, from the headless driver's dumps of the same screens."""
    cells, visible = game_driver.cell_centres(game, (WIDTH, HEIGHT))
    data = os.path.join(work, "ref-data")
    head = "screen %d %d\nlanguage en\ndatadir %s\n" % (WIDTH, HEIGHT, data)

    def run(script):  # each from a fresh installation
        shutil.rmtree(data, ignore_errors=True)
        return game_driver.run(game, script)
    status, dumps, err = run(head + "launch\nadvance 2.5\ndump\n")
    assert status == 0 and dumps[-1]["scene"] == "TitleScene", err
    title = dumps[-1]["title"]
    status, dumps, err = run(head + "launch\nadvance 2.5\ntap %f %f\nadvance 1.0\ndump\n" % tuple(title["help"]))
    help_close = game_driver.node_centre(dumps[-1], "back/Gamesetumei/Tojiru.png")
    assert help_close, "the driver's title shows no how-to-play pages after a tap on help: %s" % err
    script = head + "launch\nadvance 2.5\ntap %f %f\nadvance 1.0\ndump\n" % tuple(title["start"])
    status, dumps, err = run(script)
    level1 = game_driver.node_centre(dumps[-1], "back/Stage/Stage1.png")
    script += "tap %f %f\nadvance 1.0\ndump\n" % level1
    status, dumps, err = run(script)
    close = game_driver.node_centre(dumps[-1], "back/Gamesetumei/Tojiru.png")
    script += "tap %f %f\nadvance 0.5\n" % close
    for cell in WIN1:
        script += "tap %f %f\nadvance 3.5\n" % cells[cell]
    script += "advance 6\ndump\n"
    status, dumps, err = run(script)
    assert status == 0 and dumps[-1]["game"]["totalStars"] >= 1, "the driver did not win level 1: %s" % err
    panel = dumps[-1]
    stars1 = panel["game"]["totalStars"]
    script += "tap %f %f\nadvance 2.0\n" % game_driver.node_centre(panel, "back/StageClear/Button_Next.png")
    for cell in WIN2:
        script += "tap %f %f\nadvance 3.5\n" % cells[cell]
    script += "advance 6\ndump\n"
    status, dumps, err = run(script)
    assert status == 0 and dumps[-1]["game"]["totalStars"] > stars1, "the driver did not win level 2: %s" % err
    STARS.update({"UDSTAR001": stars1, "UDSTAR002": dumps[-1]["game"]["totalStars"] - stars1})
    # The notice's place on the title, from a title whose store cannot be written.
    blocked = os.path.join(work, "ref-blocked")
    os.makedirs(os.path.join(blocked, "store.sqlite"), exist_ok=True)
    status, dumps, err = game_driver.run(game, "screen %d %d\nlanguage en\ndatadir %s\nlaunch\nadvance 2.5\ndump\n" % (
        WIDTH, HEIGHT, blocked))
    label = [n["box"] for n in dumps[-1]["nodes"] if n.get("text") == "Progress is not being saved"]
    assert label, "the driver's title shows no notice"
    at = lambda point: css(point, visible)  # noqa: E731
    x, y = at(level1)
    return {"start": at(title["start"]), "toggle": at(title["toggle"]), "help": at(title["help"]),
            "level1": at(level1), "close": at(close), "help_close": at(help_close),
            "next": at(game_driver.node_centre(panel, "back/StageClear/Button_Next.png")),
            "end": at(game_driver.node_centre(panel, "back/StageClear/Button_Stop.png")),
            "win1": [at(cells[c]) for c in WIN1], "win2": [at(cells[c]) for c in WIN2],
            "notice_region": region(label[0], visible, 2),
            # the strip of stars along the foot of level 1's button on level selection
            "level1_region": "%dx%d+%d+%d" % (64, 20, x - 32, y + 14)}


def play(scenario, url, taps, work, **extra):
    plan = {"chromium": chromium("web_saves_test"), "url": url, "width": WIDTH, "height": HEIGHT, "taps": taps,
            "scenario": scenario, "work": work, "profile": os.path.join(work, "profile-%s-%s" % (
                scenario, extra.get("delay", extra.get("persist", "")))), **extra}
    path = os.path.join(work, "plan-saves-%s.json" % scenario)
    with open(path, "w") as f:
        json.dump(plan, f)
    env = dict(os.environ, NODE_PATH=os.path.join(HERE, "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "saves_tabs.mjs"), path], capture_output=True, text=True,
                         env=env, timeout=600)
    assert out.returncode == 0, "%s: %s" % (scenario, out.stderr)
    return json.loads(out.stdout.strip().splitlines()[-1])


def union_kept(failures, name, report, levels):
    """The tab opened last reads every level won and opened, and the last setting."""
    got = report["values"]["C"]
    want = {"UDSTAR001": STARS["UDSTAR001"], "SOPEN002": 1, "LEVEL002": 1, "SOUNDFLG": report["values"]["lastSetting"]}
    if levels == 2:
        want.update({"UDSTAR002": STARS["UDSTAR002"], "SOPEN003": 1, "LEVEL003": 1})
    wrong = {k: (got.get(k), v) for k, v in want.items() if got.get(k) != v}
    print("%s: a new tab reads %s" % (name, got))
    if wrong:
        failures.append("%s: a new tab reads (got, want) %s" % (name, wrong))
    gold = gold_pixels(report["shots"]["C-select"], TAPS["level1_region"])
    if gold < 40:
        failures.append("%s: level 1 shows no stars on the new tab's level selection (%d gold pixels)" % (name, gold))


def errors(report, allowed=()):
    return [e for e in report["errors"] if not any(a in e for a in allowed)]


TAPS = {}
STARS = {}  # each level's rating by the winning cells, as the driver gives it


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    parser.add_argument("--only", help="run only this scenario")
    args = parser.parse_args()
    chromium("web_saves_test")
    failures = []
    with work_folder(args.keep, "porcamo-web-saves-") as work, served(args.page) as url:
        TAPS.update(reference(args.game, work))
        want = lambda name: not args.only or args.only == name  # noqa: E731
        for name, levels in (("clear-then-toggle", 1), ("toggle-then-clear", 1), ("stale-clear", 2)):
            if not want(name):
                continue
            report = play(name, url, TAPS, work)
            if report.get("failed"):
                failures.append("%s: %s" % (name, report["failed"]))
                continue
            failures += ["%s: console: %s" % (name, e) for e in errors(report)]
            union_kept(failures, name, report, levels)
            if name == "clear-then-toggle":
                b = report["values"]["B"]
                if b.get("UDSTAR001") != STARS["UDSTAR001"] or b.get("SOPEN002") != 1:
                    failures.append("the tab left open did not hear of the other's clear: %s" % b)
                d = difference(report["shots"]["B-select"], report["shots"]["C-select"])
                print("the open tab's next level selection stands %.4f from a new tab's" % d)
                if d > 0.02:
                    failures.append("the open tab's level selection differs from a new tab's by %.4f" % d)

        if want("race"):
            report = play("race", url, TAPS, work)
            if report.get("failed"):
                failures.append("race: %s" % report["failed"])
            else:
                failures += ["race: console: %s" % e for e in errors(report)]
                tabs = {name: report["values"][name] for name in ("A", "B", "C")}
                low = {name: sorted(k for k, v in got.items() if k.startswith("UDSTAR") and v != 3)
                       for name, got in tabs.items()}
                flags = {name: got["SOUNDFLG"] for name, got in tabs.items()}
                print("race: levels below the larger write, by tab %s; the sound flag in each tab %s" % (
                    {name: len(keys) for name, keys in low.items()}, flags))
                if any(low.values()):
                    failures.append("race: a tab's older, smaller stars overwrote the larger: %s" % low)
                if len(set(flags.values())) != 1:
                    failures.append("race: the tabs disagree on the last setting: %s" % flags)

        if want("quota"):
            report = play("quota", url, TAPS, work)
            if report.get("failed"):
                failures.append("quota: %s" % report["failed"])
            else:
                # The game's own error line, and the clear it could not save for now, are expected there.
                failures += ["quota: console: %s" % e for e in errors(report, ("not being saved", "was not saved"))]
                seen = {name: notice_pixels(report["shots"][name], TAPS["notice_region"])
                        for name in ("A-full", "A-still-full", "C-title")}
                print("quota: %s; the notice's pixels: %s; the page said %s" % (
                    report["values"]["whileFull"], seen, [line for line in report["log"] if "saves:" in line]))
                failures += ["quota: %s" % why for ok, why in (
                    (seen["A-full"] > 200, "no notice on the title while the quota is full"),
                    (seen["A-still-full"] > 200, "no notice back on the title, the quota still full"),
                    (report["values"]["whileFull"]["commits"] == 0, "a transaction committed over the quota"),
                    (seen["C-title"] == 0, "the notice shows on a new tab once saved")) if not ok]
                union_kept(failures, "quota", report, 1)

        if want("persist"):
            for answer, warned in (("denied", True), ("granted", False)):
                report = play("persist", url, TAPS, work, persist=answer)
                name = "persist %s" % answer
                if report.get("failed"):
                    failures.append("%s: %s" % (name, report["failed"]))
                    continue
                v = report["values"]
                failures += ["%s: console: %s" % (name, e) for e in errors(report)]
                seen = {shot: notice_pixels(report["shots"][shot], TAPS["notice_region"])
                        for shot in ("A-title", "A-cleared", "C-title")}
                print("%s: the warning's pixels %s; may be cleared: after the clear %s, next visit %s; the page said %s"
                      % (name, seen, v["A"], v["C"], v["askedAtClear"] + v["askedByNextVisit"]))
                failures += ["%s: %s" % (name, why) for ok, why in (
                    (not v["askedBeforeClear"], "the browser was asked before any clear: %s" % v["askedBeforeClear"]),
                    (len(v["askedAtClear"]) == 1, "the first clear asked %d times" % len(v["askedAtClear"])),
                    (len(v["askedByNextVisit"]) == 1, "the next visit asked %d times" % len(v["askedByNextVisit"])),
                    (v["A"] == warned and v["C"] == warned, "the saves say they may be cleared: %s, then %s" % (
                        v["A"], v["C"])),
                    (seen["A-title"] == 0, "a warning on the title before any clear"),
                    ((seen["A-cleared"] > 200) == warned, "the title after the clear, warning pixels %d" % seen["A-cleared"]),
                    ((seen["C-title"] > 200) == warned, "the next visit's title, warning pixels %d" % seen["C-title"]))
                    if not ok]

        if want("close"):
            kept = []
            for delay in CLOSE_DELAYS:
                report = play("close", url, TAPS, work, delay=delay)
                if report.get("failed"):
                    failures.append("close %d ms: %s" % (delay, report["failed"]))
                    continue
                got = report["values"]["C"]
                ok = got.get("UDSTAR001") == STARS["UDSTAR001"] and got.get("SOPEN002") == 1
                kept.append((delay, report["values"]["closedAfter"], ok))
                if not ok:
                    failures.append("a tab closed %d ms after a clear lost it: a new tab reads %s" % (delay, got))
            print("close: (delay ms, the page going after the clear's write by ms, kept): %s" % kept)
    finish(failures)


if __name__ == "__main__":
    main()
