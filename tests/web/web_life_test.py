#!/usr/bin/env python3
"""The page's input and life, in Debian's chromium headless, by touch at 390 x 844:
- each finger is its own touch: a finger resting on the wood below the board leaves another finger's tap on a
  group, which eats it; a press begun on the pause button and slid onto a group eats nothing (and pauses
  nothing), and a later tap there still eats it;
- a hidden tab is the background: the title's music stops while the page is hidden and comes back when it shows;
- the browser's back is the game's back: from level selection back to the title, and from the title out of the
  page;
- a core file missing or refused (porcamo.js, porcamo.wasm, asset_loader.js; the js served as plain text): a
  message on the page and a retry, no "Loading…" for ever;
- the loader on a slow line keeps a group whose bytes keep coming, and fetches a file the host failed again;
- the code's own bar, before the first frame, fills by the code's bytes as they come, up to the code's size.

Usage: web_life_test.py --game build/porcamo_native --page build-web/page
"""
import argparse
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import (HERE, HEIGHT, WIDTH, chromium, css, difference, drive, finish, packs,  # noqa
                          served, work_folder)

SOUND = "({states: __sound.states(), loud: __sound.loud})"
# The page made hidden and shown again as a browser does for a tab in the background.
VISIBILITY = ("((hidden) => { for (const [name, value] of [['hidden', hidden], ['visibilityState', hidden ? "
              "'hidden' : 'visible']]) Object.defineProperty(document, name, {configurable: true, get: () => value});"
              " document.dispatchEvent(new Event('visibilitychange')); return hidden; })(%s)")


def node_box(dump, image):
    for node in dump["nodes"]:
        if node.get("image") == image and node.get("visible", True):
            return node["box"]
    raise AssertionError("the driver's %s shows no %s" % (dump["scene"], image))


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def points(game, work):
    """The design points to touch, from the driver: the title's start, level 1, the help's close, the pause
    button, the wood below the board, and the cell of a group of level 1."""
    head = "screen %d %d\nlanguage en\ndatadir %s\n" % (WIDTH, HEIGHT, os.path.join(work, "ref"))
    status, dumps, err = game_driver.run(game, head + "launch\nadvance 2.5\ndump\n")
    assert status == 0, err
    title = dumps[-1]
    start = title["title"]["start"]
    status, dumps, err = game_driver.run(game, head + "launch\nadvance 2.5\ntap %f %f\nadvance 1.0\ndump\n" % tuple(start))
    assert status == 0 and dumps[-1]["scene"] == "SelectLevelScene", err
    level1 = centre(node_box(dumps[-1], "back/Stage/Stage1.png"))
    status, dumps, err = game_driver.run(game, "screen %d %d\nlanguage en\nlevel 1\nlaunch\nadvance 1.0\ndump\n" % (
        WIDTH, HEIGHT))
    assert status == 0, err
    play = dumps[-1]
    wood = node_box(play, "back/back1.png")
    cells, visible = game_driver.cell_centres(game, (WIDTH, HEIGHT))
    at = lambda p: [round(v) for v in css(p, visible)]  # noqa: E731
    cell = cells[(0, 5)]
    return {"start": at(start), "level1": at(level1), "close": at(centre(node_box(play, "back/Gamesetumei/Tojiru.png"))),
            "pause": at(centre(node_box(play, "back/Itijiteisi.png"))), "wood": at((wood[0] + 60, wood[1] + wood[3] / 2)),
            "cell": at(cell), "cell_region": "40x40+%d+%d" % tuple(v - 20 for v in at(cell))}


def to_board(p):
    return [{"settle": {"scene": "TitleScene", "idle": True}}, {"tap": p["start"]},
            {"settle": {"scene": "SelectLevelScene", "idle": True}}, {"tap": p["level1"]},
            {"settle": {"scene": "GameScene", "moving": True}}, {"wait": 1.0}, {"tap": p["close"]}, {"wait": 1.0}]


def fingers(failures, url, p, work):
    shot = lambda name: os.path.join(work, "fingers-%s.png" % name)  # noqa: E731
    wood, cell, pause = p["wood"] + [10], p["cell"] + [20], p["pause"]
    slide = [{"type": "touchStart", "at": [pause + [30]]}]
    slide += [{"type": "touchMove", "at": [[pause[0] + (cell[0] - pause[0]) * i / 8,
                                            pause[1] + (cell[1] - pause[1]) * i / 8, 30]]} for i in range(1, 9)]
    # Chromium's touchEnd names the points it lifts.
    steps = to_board(p) + [
        {"shot": shot("before")},
        {"touch": slide + [{"type": "touchEnd", "at": [cell[:2] + [30]]}]}, {"wait": 1.5}, {"shot": shot("slid")},
        {"touch": [{"type": "touchStart", "at": [wood]}, {"type": "touchStart", "at": [wood, cell]},
                   {"type": "touchEnd", "at": [cell]}]}, {"wait": 1.5}, {"shot": shot("rested")},
        {"touch": [{"type": "touchEnd", "at": [wood]}]}]
    report = drive({"url": url, "steps": steps}, work, "fingers")
    failures += ["fingers: console: " + e for e in report["errors"]]
    slid = difference(shot("before"), shot("slid"), crop=p["cell_region"])
    rested = difference(shot("slid"), shot("rested"), crop=p["cell_region"])
    whole = difference(shot("before"), shot("slid"))
    print("fingers: the group's cell moved %.4f after a slide from pause, %.4f after a tap beside a resting finger;"
          " the whole board %.4f after the slide" % (slid, rested, whole))
    # The pieces' idle poses alone move the cell by up to about 0.03 between two shots on a loaded machine; a
    # press that acts moves it by ten times that.
    if slid > 0.08 or whole > 0.05:
        failures.append("fingers: a press slid from the pause button onto the board acted (%.4f, %.4f)" % (slid, whole))
    if rested < 0.1:
        failures.append("fingers: a tap beside a resting finger did not eat the group (%.4f)" % rested)


def hidden(failures, url, p, work):
    steps = [{"settle": {"scene": "TitleScene", "idle": True}}, {"tap": [WIDTH / 2, HEIGHT / 2]},
             {"until": "__sound.loud > 20"}, {"eval": VISIBILITY % "true", "as": "hide"}, {"wait": 1.0},
             {"eval": SOUND, "as": "hidden"}, {"wait": 1.5}, {"eval": SOUND, "as": "hidden-later"},
             {"eval": VISIBILITY % "false", "as": "show"}, {"wait": 2.0}, {"eval": SOUND, "as": "shown"}]
    with open(os.path.join(HERE, "sound_probe.js")) as f:
        probe = f.read()
    report = drive({"url": url, "inject": [probe], "steps": steps}, work, "hidden")
    failures += ["hidden: console: " + e for e in report["errors"]]
    v = report["values"]
    print("hidden: loud buffers %d hidden, %d a while later, %d once shown" % (
        v["hidden"]["loud"], v["hidden-later"]["loud"], v["shown"]["loud"]))
    if v["hidden-later"]["loud"] != v["hidden"]["loud"]:
        failures.append("hidden: the music plays on in a hidden tab")
    if v["shown"]["loud"] <= v["hidden-later"]["loud"]:
        failures.append("hidden: the music did not come back when the tab showed again")


def back(failures, url, p, work):
    steps = [{"settle": {"scene": "TitleScene", "idle": True}}, {"tap": p["start"]},
             {"settle": {"scene": "SelectLevelScene", "idle": True}}, {"back": "from-select"},
             {"settle": {"scene": "TitleScene", "idle": True}}, {"back": "from-title"}]
    report = drive({"url": url, "steps": steps}, work, "back")
    failures += ["back: console: " + e for e in report["errors"]]
    v = report["values"]
    print("back: on %s after level selection's back, on %s after the title's" % (v["from-select"], v["from-title"]))
    if not v["from-select"].startswith(url):
        failures.append("back: the browser's back on level selection left the page for %s" % v["from-select"])
    if v["from-title"].startswith(url):
        failures.append("back: the browser's back on the title stayed in the page")


def core_files(failures, url, work):
    message = "(document.getElementById('page-failed') || {}).innerText || ''"
    for name, rule in (("porcamo.js missing", {"paths": ["porcamo.js"], "status": 404}),
                       ("porcamo.js as plain text", {"paths": ["porcamo.js"], "status": 200, "nosniff": True}),
                       ("porcamo.wasm missing", {"paths": ["porcamo.wasm"], "status": 404}),
                       ("asset_loader.js missing", {"paths": ["asset_loader.js"], "status": 404})):
        steps = [{"until": "document.getElementById('page-failed')"}, {"eval": message, "as": "says"},
                 {"eval": "!!document.getElementById('status')", "as": "loading"},
                 {"eval": "document.querySelector('#page-failed button').click(), 1", "as": "retry"},
                 {"until": "performance.getEntriesByType('navigation')[0].type === 'reload' &&"
                           " document.getElementById('page-failed')"}]
        report = drive({"url": url, "requests": [rule], "broken": True, "steps": steps}, work, "core")
        says = report["values"]["says"]
        print("%s: the page says %r" % (name, says))
        if "could not be loaded" not in says or "Try again" not in says:
            failures.append("%s: no message and retry on the page (%r)" % (name, says))
        if report["values"]["loading"]:
            failures.append("%s: \"Loading…\" stays beside the message" % name)


# Each value the code's bar is given, in order.
BAR_PROBE = ("window.__codeBar = []; const set = Element.prototype.setAttribute;"
             " Element.prototype.setAttribute = function (name, value) {"
             " if (this.id === 'status' && name === 'aria-valuenow') __codeBar.push(Number(value));"
             " return set.call(this, name, value); };")


def code_bar(failures, url, folder, work):
    steps = [{"settle": {"scene": "TitleScene", "idle": True}},
             {"eval": "({got: porcamoCode.got, total: porcamoCode.total, bar: __codeBar})", "as": "code"}]
    code = drive({"url": url, "inject": [BAR_PROBE], "steps": steps}, work, "code-bar")["values"]["code"]
    size = os.path.getsize(os.path.join(folder, "porcamo.wasm"))
    bar = code["bar"]
    print("code's bar: %d of %d bytes counted (the file: %d), %d steps: %s" % (
        code["got"], code["total"], size, len(bar), bar[:3] + ["…"] + bar[-2:]))
    if not (code["got"] == code["total"] == size):
        failures.append("code's bar: %d bytes counted of a size of %d, the code being %d" % (code["got"], code["total"], size))
    if not bar or bar[-1] != 100 or bar != sorted(bar) or not any(0 < v < 100 for v in bar):
        failures.append("code's bar: not filled step by step up to 100: %s" % bar)


def loader(failures, url, folder, work):
    """The music on a slow line (a pack of about 1.2 MB at 400 kbit/s, a 400 ms round trip: it does not come
    within the time the loader waits for bytes): a pack whose bytes keep coming is not given up; and a pack the
    host fails for a while comes on a retry, before the page names it or after."""
    music = packs(folder)["music"]
    # The music is held back until the line is slow (the groups before it are in), so that it comes over it.
    steps = [{"settle": {"scene": "TitleScene", "moving": True}},
             {"until": "['select', 'play', 'help'].every((g) => porcamoAssets.groupIn(g))"},
             {"network": {"bits": 400_000, "latency": 400}},
             {"eval": "performance.now()", "as": "slow"}, {"until": "porcamoAssets.arrived.includes('music')"},
             {"eval": "performance.now()", "as": "came"}, {"eval": "porcamoAssets.missing", "as": "missing"}]
    report = drive({"url": url, "whileLoading": True, "inject": ["window.porcamoStallSeconds = 5"],
                    "requests": [{"paths": [music], "delay": 3}], "steps": steps}, work, "slow-line")
    print("slow line: the music group came %.1f s after the line slowed, leaving out %s" % (
        (report["values"]["came"] - report["values"]["slow"]) / 1000, report["values"]["missing"]))
    if report["values"]["missing"]:
        failures.append("slow line: the music was given up: %s" % report["values"]["missing"])
    failures += ["slow line: console: " + e for e in report["errors"]
                 if not any(kind == "sound" for kind, _ in game_driver.missing_assets(e))]

    # Failed twice: the loader's own tries bring it, and the page names nothing. Failed four times: named on the
    # page, then brought by a retry later in the session.
    for times, said_first in ((2, None), (4, "could not be fetched")):
        steps = [{"settle": {"scene": "TitleScene", "idle": True}},
                 {"until": "porcamoAssets.arrived.includes('music') && porcamoAssets.missing.length === 0"},
                 {"eval": "porcamoAssets.message", "as": "message"}]
        report = drive({"url": url, "inject": ["window.porcamoRetrySeconds = 1"],
                        "requests": [{"paths": [music], "status": 503, "times": times}], "steps": steps},
                       work, "retry-%d" % times)
        said = [line for line in report["log"] if "could not be fetched" in line or "came on a retry" in line]
        print("retry after %d failures: the page said %s" % (times, said))
        wanted = ([said_first] if said_first else []) + ["came on a retry"]
        if len(said) != len(wanted) or not all(w in line for w, line in zip(wanted, said)):
            failures.append("retry after %d failures: the page said %s, not %s" % (times, said, wanted))
        if bool(report["values"]["message"]) != bool(said_first):
            failures.append("retry after %d failures: the page's message was %r" % (times, report["values"]["message"]))
        # The music the title asked for before it came is the game's own error, expected here.
        failures += ["retry: console: " + e for e in report["errors"]
                     if "503" not in e and not any(kind == "sound" for kind, _ in game_driver.missing_assets(e))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    chromium("web_life_test")
    failures = []
    with work_folder(args.keep, "porcamo-web-life-") as work, served(args.page) as url:
        p = points(args.game, work)
        fingers(failures, url, p, work)
        hidden(failures, url, p, work)
        back(failures, url, p, work)
        core_files(failures, url, work)
        code_bar(failures, url, args.page, work)
        loader(failures, url, args.page, work)
    finish(failures)


if __name__ == "__main__":
    main()
