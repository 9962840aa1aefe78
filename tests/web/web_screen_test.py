#!/usr/bin/env python3
"""The page on a phone's screen, in Debian's chromium, headless: the canvas fills the page at the device's pixel
ratio; a turn to landscape and back lays the title out anew for each shape, with bars in the page's colour,
each compared with the headless driver's capture at that screen size; two fingers put down together act on one
button at most, as the driver's multitap does; a swipe or a pinch neither scrolls nor zooms the page; Escape is
the back key. Played once with SDL's software renderer
at pixel ratio 3 (WebGL switched off), and with WebGL at ratios 1 and 3; at ratio 3 the software title is as
smooth as WebGL's.

Usage: web_screen_test.py --game build/porcamo_native --page build-web/page
"""
import argparse
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import chromium, css, difference, drive, finish, served, work_folder  # noqa: E402

PORTRAIT, LANDSCAPE = (390, 844), (844, 390)
# Root mean square difference (0 to 1) allowed between a browser frame and the driver's: the title's sparkles
# move in real time in the page.
THRESHOLD = 0.10
RUNS = [("software", 3, ["--disable-webgl"], "drawing in software"), ("webgl", 1, [], "drawing with opengles"),
        ("webgl-dpr3", 3, [], "drawing with opengles")]
# How far the software title may stand from WebGL's at ratio 3, in device pixels: sampled by nearest pixels,
# its stretched outlines and letters stair-step 0.05 away; smoothed, about 0.03.
SHARP = 0.04


def node_centre(dump, image):
    centre = game_driver.node_centre(dump, image)
    assert centre, "the title shows no %s" % image
    return centre


def reference(game, work):
    """The driver's captures of the title on both screens and after two fingers on the sound and "more games"
    buttons; the title's design points to touch."""
    def head(size):  # a fresh store each time: the two fingers turn the sound off in it
        shutil.rmtree(os.path.join(work, "ref"), ignore_errors=True)
        return "screen %d %d\nlanguage en\ndatadir %s\n" % (*size, os.path.join(work, "ref"))

    status, dumps, err = game_driver.run(game, head(PORTRAIT) + "launch\nadvance 2.5\ndump\ncapture %s/ref-title.png\n"
                                         % work)
    assert status == 0 and dumps, err
    title = dumps[-1]
    points = {"sound": node_centre(title, "back/Title/music.png"), "more": node_centre(title, "back/Title/Game1.png"),
              "start": node_centre(title, "back/Title/Start1.png"), "sky": (240.0, 500.0)}
    status, _, err = game_driver.run(game, head(LANDSCAPE) + "launch\nadvance 2.5\ncapture %s/ref-title-landscape.png\n"
                                     % work)
    assert status == 0, err
    status, _, err = game_driver.run(game, head(PORTRAIT) + "launch\nadvance 2.5\nmultitap %f %f %f %f\nadvance 1.0\n"
                                     "capture %s/ref-two-fingers.png\n" % (*points["sound"], *points["more"], work))
    assert status == 0, err
    return points, title["visible"]


def pixel(picture, size, x, y):
    """The colour at one point (CSS pixels) as "rgb(r, g, b)", as the page's computed style writes it."""
    out = subprocess.run(["convert", picture, "-resize", "%dx%d!" % size, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8",
                          "txt:-"], capture_output=True, text=True, check=True)
    r, g, b = (int(v) for v in out.stdout.splitlines()[1].split("(")[1].split(")")[0].split(",")[:3])
    return "rgb(%d, %d, %d)" % (r, g, b)


def play(name, dpr, args, url, chromium, points, visible, work):
    shot = lambda step: os.path.join(work, "%s-%s.png" % (name, step))  # noqa: E731
    title = {"settle": {"scene": "TitleScene", "idle": True}}
    at = lambda point: css(points[point], visible, PORTRAIT[0])  # noqa: E731
    # Until every file has come: the page holds taps while the later ones load.
    steps = [title, {"until": "window.porcamoAssets && porcamoAssets.done"}, {"measure": True}, {"shot": shot("portrait")},
             {"viewport": LANDSCAPE}, title, {"measure": True}, {"shot": shot("landscape")},
             {"viewport": PORTRAIT}, title, {"measure": True}, {"shot": shot("portrait-again")},
             {"fingers": [at("sound"), at("more")]}, title, {"opened": True}, {"shot": shot("two-fingers")},
             {"fingers": [at("sky"), at("more")]}, title, {"opened": True},
             # A swipe up and a pinch on the canvas: the page neither scrolls nor zooms.
             {"fingers": [at("sky")], "to": [[at("sky")[0], 60]]}, title,
             {"fingers": [at("sky"), at("sky")], "to": [[40, 300], [350, 500]]}, title, {"measure": True},
             {"tap": at("start")}, {"settle": {"scene": "SelectLevelScene", "idle": True}},
             {"key": "Escape"}, title]
    return drive({"url": url, "chromium": chromium, "width": PORTRAIT[0], "height": PORTRAIT[1], "dpr": dpr,
                  "args": args, "steps": steps}, work, name)


def check(name, dpr, drawing, report, points, visible, work):
    shot = lambda step: os.path.join(work, "%s-%s.png" % (name, step))  # noqa: E731
    failures = ["%s: console: %s" % (name, e) for e in report["errors"]]
    if not any(drawing in line for line in report["log"]):
        failures.append("%s: the page did not log \"%s\"" % (name, drawing))
    print("%s at dpr %d settled: %s" % (name, dpr, ", ".join("%s %.1fs" % (s, t) for s, t in report["settled"])))
    # The canvas is the page, in device pixels: nothing scaled up by the browser, nothing outside it.
    for m, size in zip(report["measures"], (PORTRAIT, LANDSCAPE, PORTRAIT, PORTRAIT)):
        want = [round(size[0] * dpr), round(size[1] * dpr)]
        if m["css"] != list(size) or m["page"] != list(size) or m["pixels"] != want:
            failures.append("%s: at %dx%d the canvas is %s CSS pixels, %s device pixels (want %s)" % (
                name, *size, m["css"], m["pixels"], want))
    for step, ref, size in (("portrait", "title", PORTRAIT), ("landscape", "title-landscape", LANDSCAPE),
                            ("portrait-again", "title", PORTRAIT), ("two-fingers", "two-fingers", PORTRAIT)):
        d = difference(shot(step), os.path.join(work, "ref-%s.png" % ref), size)
        print("%s %-15s difference %.4f" % (name, step, d))
        if d > THRESHOLD:
            failures.append("%s: %s differs from the driver's capture by %.4f (> %.2f)" % (name, step, d, THRESHOLD))
    after = report["measures"][-1]
    if after["zoom"] != 1 or any(after["scroll"]):
        failures.append("%s: a swipe and a pinch left the page zoomed %s, scrolled %s" % (name, after["zoom"],
                                                                                         after["scroll"]))
    # The 3 : 4 picture in the middle of a landscape page: bars left and right in the page's own colour.
    page_colour = report["measures"][1]["background"]
    for x in (4, LANDSCAPE[0] - 5):
        bar = pixel(shot("landscape"), LANDSCAPE, x, LANDSCAPE[1] // 2)
        if bar != page_colour:
            failures.append("%s: the bar at x %d is %s, the page %s" % (name, x, bar, page_colour))
    # Two fingers on the sound and "more games" buttons toggle the sound alone (the capture shows it); an
    # empty spot and "more games" open the store page: the second finger reaches the game in the same event.
    x, y = css(points["sound"], visible, PORTRAIT[0])
    button = "%dx%d+%d+%d" % (56, 56, x - 28, y - 28)
    off, on = (difference(shot("two-fingers"), os.path.join(work, "ref-%s.png" % ref), PORTRAIT, button)
               for ref in ("two-fingers", "title"))
    print("%s sound button after two fingers: %.4f from the driver's, %.4f from the untouched title" % (name, off, on))
    if off >= on:
        failures.append("%s: the two fingers did not toggle the sound" % name)
    if report["openedAt"] != [0, 1]:
        failures.append("%s: the store page was asked for %s times after each two-finger touch (want [0, 1])" % (
            name, report["openedAt"]))
    return failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    browser = chromium("web_screen_test")
    failures = []
    with work_folder(args.keep, "porcamo-web-screen-") as work, served(args.page) as url:
        points, visible = reference(args.game, work)
        for name, dpr, browser_args, drawing in RUNS:
            report = play(name, dpr, browser_args, url, browser, points, visible, work)
            failures += check(name, dpr, drawing, report, points, visible, work)
        # The software fallback as smooth as WebGL on the same dense screen.
        device = (PORTRAIT[0] * 3, PORTRAIT[1] * 3)
        d = difference(*(os.path.join(work, "%s-portrait.png" % name) for name in ("software", "webgl-dpr3")), device)
        print("software and webgl at dpr 3: the title %.4f apart in device pixels" % d)
        if d > SHARP:
            failures.append("at dpr 3 the software title stands %.4f from WebGL's (> %.2f): stair-stepped" % (d, SHARP))
    finish(failures)


if __name__ == "__main__":
    main()
