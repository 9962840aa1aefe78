#!/usr/bin/env python3
"""One short journey played by touch in the three browser engines at 390 x 844: the title, the sound turned
off, level selection, level 1 won, a reload, the title with the sound still off and level 1's stars on level
selection. Chromium (headless, WebGL on SwiftShader) plays it as the other page tests do; under Xvfb:
- Firefox (puppeteer over WebDriver BiDi) with its WebGL named as Mesa's llvmpipe, a software rasteriser: the
  game chooses its software renderer before the canvas has any context;
- WebKit (its MiniBrowser through WebKitWebDriver) with WebGL turned off: the page starts without WebGL at all,
  and its taps are the page's own touch events (webkit_page.py).
Each engine keeps the stars and the setting in its own store, and shows the still scenes with Chromium's
pixels; no error in any engine's console.

Usage: /usr/bin/python3 web_engines_test.py --game build/porcamo_native --page build-web/page
(Debian's python, for Debian's selenium)
"""
import argparse
import os
import shutil
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import webkit_page  # noqa: E402
from page_support import HEIGHT, WIDTH, chromium, difference, drive, finish, served, work_folder, xvfb  # noqa: E402
from web_saves_test import STARS, reference  # noqa: E402
from web_test import gold_pixels  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
# Firefox's WebGL on the display's GL, named as the software rasteriser it is under Xvfb.
FIREFOX_PREFS = {"webgl.force-enabled": True, "webgl.override-unmasked-renderer": "llvmpipe (LLVM 15.0.6, 256 bits)",
                 "webgl.override-unmasked-vendor": "Mesa",
                 # Persistent storage refused, as WebKit's MiniBrowser refuses it and Chromium's run is told to:
                 # all three titles then warn that the saves may be cleared, and are compared with it shown.
                 "dom.storageManager.prompt.testing": True, "dom.storageManager.prompt.testing.allow": False}
# How far an engine's still scene may stand from Chromium's (root mean square, 0 to 1); the clear panel's
# confetti moves in real time, so it gets the other page tests' bound against Chromium's.
STILL = 0.005
MOVING = 0.10
STORED = "Module.porcamoSaves.get(%r, 0)"
# The page's own touch and mouse events counted, to see which path each engine's taps took.
INPUTS = ("window.__inputs = {touchstart: 0, mousedown: 0};"
          "for (const type in window.__inputs) addEventListener(type, () => window.__inputs[type]++, true);")
# WebKit's window is never narrower than its toolbar (447 pixels), so all three play the phone's viewport made
# half as large again: the same shape, the same layout, with every tap half as far again from the corner.
SCALE = 1.5
VIEW = (int(WIDTH * SCALE), int(HEIGHT * SCALE))


def journey(taps, shot):
    """The plan's steps; `shot(name)` is where a screenshot goes."""
    settle = lambda scene, idle=True: {"settle": {"scene": scene, "idle": idle, "moving": not idle}}  # noqa: E731
    steps = [settle("TitleScene"), {"shot": shot("title")}, {"tap": taps["toggle"]}, settle("TitleScene"),
             {"tap": taps["start"]}, settle("SelectLevelScene"), {"shot": shot("select")}, {"tap": taps["level1"]},
             settle("GameScene", idle=False), {"wait": 1.0}, {"tap": taps["close"]}, {"wait": 0.8}]
    for cell in taps["win1"]:
        steps += [{"tap": cell}, {"wait": 3.6}]
    steps += [{"wait": 9.0}, {"shot": shot("clear")}, {"eval": "window.__inputs", "as": "inputs"}, {"reload": True},
              settle("TitleScene"), {"shot": shot("title-again")}, {"eval": STORED % "SOUNDFLG", "as": "sound"},
              {"eval": STORED % "UDSTAR001", "as": "stars"}, {"eval": "typeof WebGLRenderingContext", "as": "webgl"},
              {"eval": "Module.porcamoSaves.evictable", "as": "evictable"},
              {"tap": taps["start"]}, settle("SelectLevelScene"), {"shot": shot("select-again")}]
    return steps


def play(engine, url, taps, work, display):
    shot = lambda name: os.path.join(work, "%s-%s.png" % (engine, name))  # noqa: E731
    plan = {"url": url, "steps": journey(taps, shot), "width": VIEW[0], "height": VIEW[1], "inject": [INPUTS]}
    if engine == "chromium":
        report = drive({**plan, "chromium": chromium("web_engines_test"), "persist": "denied"}, work, engine)
    elif engine == "firefox":
        os.environ["DISPLAY"] = display
        report = drive({**plan, "firefox": FIREFOX, "prefs": FIREFOX_PREFS}, work, engine)
    else:
        report = webkit_page.play({**plan, "args": ["--enable-webgl=false"]}, display)
    print("%s settled: %s; the page's events %s" % (engine, ", ".join(
        "%s %.1fs" % (scene, t) for scene, t in report["settled"]), report["values"]["inputs"]))
    return report, shot


def check(engine, report, shot, theirs, taps):
    """What one engine kept and showed, against Chromium's pictures (`theirs`, None for Chromium itself)."""
    failures = ["console: " + e for e in report["errors"]]
    v = report["values"]
    played = len(taps["win1"]) + 4  # the toggle, start, level 1 and the how-to-play's close
    if v["inputs"]["touchstart"] < played:
        failures.append("%d of the %d taps came to the page as touches (%s)" % (v["inputs"]["touchstart"], played,
                                                                             v["inputs"]))
    if v["sound"] != 1:
        failures.append("the sound turned off was not kept across the reload (SOUNDFLG %r)" % v["sound"])
    if v["stars"] != STARS["UDSTAR001"]:
        failures.append("level 1's stars after the reload are %r, not the %d won" % (v["stars"], STARS["UDSTAR001"]))
    if v["evictable"] is not True:
        failures.append("the refused persistent storage was not seen after the reload (evictable %r)" %
                        v["evictable"])
    region = taps["level1_region"]
    before, after = gold_pixels(shot("select"), region), gold_pixels(shot("select-again"), region)
    if after < before + 40:
        failures.append("level 1's stars do not show on level selection after the reload (%d gold pixels, %d "
                        "before)" % (after, before))
    if theirs:
        for name in ("title", "select", "clear", "title-again", "select-again"):
            d = difference(shot(name), theirs(name), size=VIEW)
            bound = MOVING if name == "clear" else STILL
            print("%s %-12s %.4f from chromium's" % (engine, name, d))
            if d > bound:
                failures.append("%s differs from chromium's by %.4f (> %.3f)" % (name, d, bound))
    return ["%s: %s" % (engine, f) for f in failures]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    for tool in (FIREFOX, webkit_page.DRIVER, webkit_page.MINIBROWSER, shutil.which("Xvfb")):
        if not tool or not os.path.exists(tool):
            sys.exit("web_engines_test: %s is not installed: run ./setup" % tool)
    failures = []
    os.environ.pop("WAYLAND_DISPLAY", None)
    with work_folder(args.keep, "porcamo-web-engines-") as work, served(args.page) as url, xvfb() as display:
        # Where to tap, at the phone's size; the stars' strip stays there (gold_pixels reads pictures brought to it).
        taps = reference(args.game, work)
        scaled = lambda p: [p[0] * SCALE, p[1] * SCALE]  # noqa: E731
        taps = {k: [scaled(p) for p in v] if k.startswith("win") else v if k.endswith("region") else scaled(v)
                for k, v in taps.items()}
        chromium_report, theirs = play("chromium", url, taps, work, display)
        failures += check("chromium", chromium_report, theirs, None, taps)
        for engine in ("firefox", "webkit"):
            report, shot = play(engine, url, taps, work, display)
            failures += check(engine, report, shot, theirs, taps)
            if engine == "webkit" and report["values"]["webgl"] != "undefined":
                failures.append("webkit: WebGL is there (%s): the test is for a WebKit without it" %
                                report["values"]["webgl"])
            if engine == "firefox" and not any("software rasteriser" in line for line in report["log"]):
                failures.append("firefox: WebGL was not the software rasteriser the test is for: %s" % [
                    line for line in report["log"] if "Renderer" in line])
    finish(failures)


if __name__ == "__main__":
    main()
