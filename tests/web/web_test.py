#!/usr/bin/env python3
"""The web build played in Debian's chromium, headless, by touch, in a 390 x 844 phone viewport at device pixel
ratios 1 and 3: the title, level selection, level 1 won, the clear panel; each compared with the headless
driver's capture of the same state; the stars kept across a second page load; no error in the page's console;
at most 2 MB (gzipped) fetched before the game's first frame; the page's loader on a slow and on a broken host.

Usage: web_test.py --game build/porcamo_native --page build-web/page
"""
import argparse
import gzip
import json
import os
import shutil
import subprocess
import sys
import urllib.parse

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import (HEIGHT, WIDTH, chromium, css, difference, drive, finish, packs, served,  # noqa: E402
                          work_folder)

WIN = [(0, 5), (5, 6), (3, 5), (1, 0)]  # level 1's winning cells, column from the left, row from the bottom
# How far a browser frame may stand from the driver's (root mean square, 0 to 1, both at 390 x 844): the title's
# sparkles and the clear panel's confetti move in real time in the page.
THRESHOLD = 0.10


def node_centre(dump, prefix):
    for node in dump["nodes"]:
        if (node.get("image") or "").startswith(prefix):
            left, bottom, w, h = node["box"]
            return left + w / 2, bottom + h / 2
    raise AssertionError("no node shows %s in %s" % (prefix, dump["scene"]))


def reference(game, work):
    """The journey in the headless driver: the design points to tap and the captures to compare with."""
    shutil.rmtree(os.path.join(work, "ref"), ignore_errors=True)
    cells, visible = game_driver.cell_centres(game, (WIDTH, HEIGHT))
    head = "screen %d %d\nlanguage en\ndatadir %s\n" % (WIDTH, HEIGHT, os.path.join(work, "ref"))
    status, dumps, err = game_driver.run(game, head + "launch\nadvance 2.5\ndump\ncapture %s/ref-title.png\n" % work)
    assert status == 0, err
    start = node_centre(dumps[-1], "back/Title/Start")
    script = head + "launch\nadvance 2.5\ntap %f %f\nadvance 1.0\ndump\ncapture %s/ref-select.png\n" % (*start, work)
    status, dumps, err = game_driver.run(game, script)
    assert status == 0 and dumps[-1]["scene"] == "SelectLevelScene", err
    level1 = node_centre(dumps[-1], "back/Stage/Stage1.png")
    script = script + "tap %f %f\nadvance 1.0\ndump\n" % level1
    status, dumps, err = game_driver.run(game, script)
    assert status == 0 and dumps[-1]["scene"] == "GameScene", err
    close = node_centre(dumps[-1], "back/Gamesetumei/Tojiru.png")
    script += "tap %f %f\nadvance 0.5\n" % close
    for cell in WIN:
        script += "tap %f %f\nadvance 3.5\n" % cells[cell]
    script += "advance 9\ndump\ncapture %s/ref-clear.png\n" % work
    status, dumps, err = game_driver.run(game, script)
    assert status == 0, err
    stars = dumps[-1]["game"]["totalStars"]
    assert stars >= 1, "the reference run did not clear level 1"
    # Level selection as the second page load shows it: level 1 with its stars, level 2 open.
    again = head + "set UDSTAR001 %d\nset SOPEN002 1\nset UDHOWTOPLAY 1\nlaunch\nadvance 2.5\ntap %f %f\n" \
        "advance 1.0\ncapture %s/ref-select-again.png\n" % (stars, *start, work)
    status, _, err = game_driver.run(game, again)
    assert status == 0, err
    taps = {"start": start, "level1": level1, "close": close, "cells": [cells[c] for c in WIN]}
    # The strip of stars along the foot of level 1's button.
    x, y = css(level1, visible)
    taps["level1_region"] = "%dx%d+%d+%d" % (64, 20, x - 32, y + 14)
    return taps, visible


def gold_pixels(picture, crop):
    """How many pixels of a region (CSS pixels at 390 x 844) have an earned star's gold."""
    out = subprocess.run(["convert", picture, "-resize", "%dx%d!" % (WIDTH, HEIGHT), "-crop", crop, "+repage",
                          "-depth", "8", "txt:-"], capture_output=True, text=True, check=True)
    count = 0
    for line in out.stdout.splitlines()[1:]:
        r, g, b = (int(v) for v in line.split("(")[1].split(")")[0].split(",")[:3])
        count += r > 200 and 150 < g < 230 and b < 100
    return count


# The most the page may fetch before the game's first frame, counted as a compressing static host sends it: the
# code and the title in one language (the how-to-play pages, level selection and play come after).
FIRST_FRAME_BYTES = 2_000_000


def downloads(load, url, folder, sizes={}):
    """What one page load fetched before the game's first frame and in all, in bytes gzipped at level 9 (the
    loopback server sends files as they are), with the first frame's time in ms from the navigation."""
    before = total = 0
    names = []
    for entry in load["files"]:
        if not entry["url"].startswith(url):
            continue
        path = urllib.parse.unquote(urllib.parse.urlsplit(entry["url"]).path).lstrip("/") or "index.html"
        if path not in sizes:
            with open(os.path.join(folder, path), "rb") as f:
                sizes[path] = len(gzip.compress(f.read(), 9))
        total += sizes[path]
        if entry["start"] < load["firstFrame"]:
            before += sizes[path]
            names.append(path)
    return before, total, names


# The loudest sample of the page's last sound buffer, and whether its audio context runs.
SOUND = """(() => {
  const sdl = Module.SDL2, buffer = sdl && sdl.audio && sdl.audio.currentOutputBuffer;
  let peak = 0;
  if (buffer) for (let c = 0; c < buffer.numberOfChannels; ++c)
    for (const v of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(v));
  return {running: !!(sdl && sdl.audioContext && sdl.audioContext.state === "running"), peak};
})()"""
SIGN = "(document.getElementById('asset-sign') || {}).innerText || ''"
# Whether the page shows its bar of the groups a scene waits for.
BAR = "(() => { const b = document.getElementById('asset-bar'); return !!b && getComputedStyle(b).display !== 'none'; })()"


def loading(url, chromium, taps, visible, work, folder):
    """The page on a slow host: the title takes its tap before level selection's files have come, under a bar,
    and level selection opens as they arrive (with its pictures); a level tapped while the play scene's files are
    still coming opens as they arrive too; the title's music is heard once it came. On a broken host (a pack or
    the load order itself not found, a pack never answered): a message, and the game goes on with what it has."""
    pack = packs(folder)
    start = css(taps["start"], visible)
    failures = []
    # Each group is asked for once the one before it has come: level selection well after the title shows, the
    # play scene's files long after level selection opened.
    slow = [{"paths": [pack["select"]], "delay": 8}, {"paths": [pack["play"]], "delay": 6},
            {"paths": [pack["music"]], "delay": 2}]
    steps = [{"settle": {"scene": "TitleScene", "moving": True}}, {"eval": "porcamoAssets.groupIn('select')", "as": "early"},
             {"tap": start}, {"wait": 0.5}, {"eval": "porcamoState.scene", "as": "held"}, {"eval": BAR, "as": "bar"},
             {"eval": SOUND, "as": "before"},
             {"settle": {"scene": "SelectLevelScene", "idle": True}}, {"eval": BAR, "as": "bar-after"},
             {"eval": "porcamoAssets.groupIn('select')", "as": "select-in"},
             {"shot": os.path.join(work, "slow-select.png")},
             {"eval": "porcamoAssets.groupIn('play')", "as": "play-early"}, {"tap": css(taps["level1"], visible)},
             {"wait": 0.5}, {"eval": "porcamoState.scene", "as": "held-select"}, {"eval": BAR, "as": "bar-select"},
             {"settle": {"scene": "GameScene", "moving": True}}, {"eval": "porcamoAssets.groupIn('play')", "as": "play-in"},
             {"until": "porcamoAssets.arrived.includes('music')"}, {"wait": 1.5}, {"eval": SOUND, "as": "after"}]
    report = drive({"url": url, "chromium": chromium, "dpr": 1, "whileLoading": True, "requests": slow,
                    "steps": steps}, work, "slow")
    v = report["values"]
    print("slow host: a tap on the title before level selection came left %s (bar %s), then it opened; a level "
          "tapped before the board came left %s (bar %s); sound before the music came %s, after %s" % (
              v["held"], v["bar"], v["held-select"], v["bar-select"], v["before"], v["after"]))
    checks = [(v["early"] is False, "level selection's files came before the title showed: the test shows nothing"),
              (v["held"] == "TitleScene" and v["bar"], "the tap did not wait on the title under a bar"),
              (v["select-in"] and not v["bar-after"], "level selection opened before its files, or the bar stays"),
              (v["play-early"] is False, "the play scene's files came before level 1 was tapped: the test shows nothing"),
              (v["held-select"] == "SelectLevelScene" and v["bar-select"], "a level tapped did not wait under a bar"),
              (v["play-in"], "the play scene opened before its files came"),
              (v["before"]["peak"] == 0, "sound before the music had arrived"),
              (v["after"]["running"] and v["after"]["peak"] > 0.01, "the music not heard once it came")]
    failures += ["slow host: " + why for ok, why in checks if not ok]
    # The music asked for before it came is the game's own error, expected here.
    failures += ["slow host: console: " + e for e in report["errors"]
                 if not any(kind == "sound" for kind, _ in game_driver.missing_assets(e))]
    d = difference(os.path.join(work, "slow-select.png"), os.path.join(work, "ref-select.png"))
    if d > THRESHOLD:
        failures.append("slow host: level selection differs from the driver's capture by %.4f" % d)

    lost = pack["select"]
    # Not found, or never answered (a pack is given up on when nothing has come for a while): tried again, then
    # named, and level selection opens with what there is.
    for name, missing, rule, then in (
            ("a pack not found", lost, {"status": 404}, "SelectLevelScene"),
            ("the load order not found", "assets/load-order.json", {"status": 404}, "TitleScene"),
            ("a pack that never comes", lost, {"delay": 600}, "SelectLevelScene")):
        steps = [{"settle": {"scene": "TitleScene", "idle": True}}]
        if then == "SelectLevelScene":
            steps += [{"tap": start}, {"settle": {"scene": then, "idle": True}}]
        steps += [{"eval": SIGN, "as": "sign"}, {"eval": "porcamoAssets.missing", "as": "missing"}]
        report = drive({"url": url, "chromium": chromium, "dpr": 1, "requests": [{"paths": [missing], **rule}],
                        "inject": ["window.porcamoStallSeconds = 3"], "steps": steps},
                       work, name.replace(" ", "-"))  # a fresh profile: no worker's copy
        v = report["values"]
        print("%s: the page says %r; %s" % (name, v["sign"], report["settled"]))
        if "could not be loaded" not in v["sign"]:
            failures.append("%s: no message on the page (%r)" % (name, v["sign"]))
        if not any(missing.split("/", 1)[1] in line for line in report["log"]):
            failures.append("%s: no warning names %s" % (name, missing))
        tries = sum(1 for line in report["log"] if missing.split("/", 1)[1] in line and "failed" in line)
        if then == "SelectLevelScene" and tries != 3:
            failures.append("%s: tried %d times before giving up, not 3" % (name, tries))
        # The browser's own line for the file refused, or given up on, and the game's own errors for the assets
        # it lacks are expected here; nothing else.
        def expected(error):
            if game_driver.missing_assets(error) or error.startswith('E/logo: no "Rogo" movement'):
                return True
            if "status" in rule:
                return "Failed to load resource" in error and "404" in error
            return error.startswith("request failed: ") and missing in error
        failures += ["%s: console: %s" % (name, e) for e in report["errors"] if not expected(e)]
    return failures


def journey(dpr, url, chromium, taps, visible, work, folder):
    shots = lambda name: os.path.join(work, "dpr%d-%s.png" % (dpr, name))  # noqa: E731
    # The page says when it rests and which scene it shows: the title and level selection rest, so the test
    # waits for that; the board never rests (the cat and the sky move), so its moves and the clear panel's
    # reveals get the reference run's times.
    settle = lambda scene, idle=False, moving=False: {"settle": {"scene": scene, "idle": idle,  # noqa: E731
                                                                   "moving": moving}}
    steps = [settle("TitleScene", True), {"shot": shots("title")}, {"tap": css(taps["start"], visible)},
             settle("SelectLevelScene", True), {"shot": shots("select")}, {"tap": css(taps["level1"], visible)},
             settle("GameScene", moving=True), {"wait": 1.0}, {"tap": css(taps["close"], visible)}, {"wait": 0.8}]
    for cell in taps["cells"]:
        steps += [{"tap": css(cell, visible)}, {"wait": 3.6}]
    steps += [{"wait": 9.0}, {"shot": shots("clear")}, {"reload": True}, settle("TitleScene", True),
              {"tap": css(taps["start"], visible)}, settle("SelectLevelScene", True), {"shot": shots("select-again")}]
    report = drive({"url": url, "chromium": chromium, "dpr": dpr, "steps": steps}, work, "dpr%d" % dpr)
    print("dpr %d settled: %s" % (dpr, ", ".join("%s %.1fs" % (scene, t) for scene, t in report["settled"])))
    failures = ["dpr %d: console: %s" % (dpr, e) for e in report["errors"]]
    # The first load, with nothing cached: what the page fetched before the game drew its first frame.
    before, total, names = downloads(report["loads"][0], url, folder)
    print("dpr %d first load: %.2f MB gzipped before the first frame (%d files), %.2f MB in all; first frame "
          "%.0f ms after the navigation" % (dpr, before / 1e6, len(names), total / 1e6,
                                           report["loads"][0]["firstFrame"]))
    if before > FIRST_FRAME_BYTES:
        failures.append("dpr %d: %d bytes gzipped before the first frame (> %d): %s" % (
            dpr, before, FIRST_FRAME_BYTES, ", ".join(names)))
    for name in ("title", "select", "clear", "select-again"):
        d = difference(shots(name), os.path.join(work, "ref-%s.png" % name))
        print("dpr %d %-12s difference %.4f" % (dpr, name, d))
        if d > THRESHOLD:
            failures.append("dpr %d: %s differs from the driver's capture by %.4f (> %.2f)" % (dpr, name, d,
                                                                                             THRESHOLD))
    # The stars came back with the second load: level 1's strip of stars shows gold, as it did not before.
    before = gold_pixels(shots("select"), taps["level1_region"])
    after = gold_pixels(shots("select-again"), taps["level1_region"])
    print("dpr %d level 1's star strip: %d gold pixels before the clear, %d after a reload" % (dpr, before, after))
    if after < before + 40:
        failures.append("dpr %d: level 1's stars did not come back with the second page load" % dpr)
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    browser = chromium("web_test")
    failures = []
    with work_folder(args.keep, "porcamo-web-") as work, served(args.page) as url:
        taps, visible = reference(args.game, work)
        for dpr in (1, 3):
            failures += journey(dpr, url, browser, taps, visible, work, args.page)
        failures += loading(url, browser, taps, visible, work, args.page)
    finish(failures)


if __name__ == "__main__":
    main()
