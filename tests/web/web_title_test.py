#!/usr/bin/env python3
"""The title in the web page, played in Debian's chromium headless by touch at 390 x 844, against what the
headless driver shows in the same state:
- sound under the browser's autoplay rule: held back (and the game running on) until the first tap, heard after
  it; the sound toggle silences it, and the setting comes back with the next page load;
- a browser that refuses storage (a private window): the game plays, the title says that progress is not being
  saved, and what was set in the session stays for the session (a full storage: web_saves_test.py);
- the promotion server the host's config.json names (never one a link's ?server= names from another origin:
  nothing is asked of it): the reference server's badge and banner shown, "more games" and the
  banner ask the browser to open their pages (in a new tab with noopener), a hostile server's javascript: link
  opens nothing;
and no error in the page's console throughout.

Usage: web_title_test.py --game build/porcamo_native --page build-web/page --promoserver build/porcamo_promoserver
       --banner build/promo-banner.png
"""
import argparse
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import (HEIGHT, HERE, WIDTH, chromium, css, difference, drive, finish, served,  # noqa: E402
                          work_folder)

BANNER_LINK = "https://porcamo.test/from-the-banner"
HOSTILE_LINK = "javascript:alert(document.domain)"
# What the page's sound has done so far (tests/web/sound_probe.js listens).
SOUND = "({states: __sound.states(), buffers: __sound.buffers, loud: __sound.loud})"
# Buffers with sound in them that count as the title's music being heard (about two seconds of it).
HEARD = 20


class Failures(list):
    def need(self, ok, text):
        if not ok:
            self.append(text)
        return ok


def driver_title(game, work, name, head=""):
    """The title in the headless driver after the logo: its dump and its capture, work/ref-NAME.png."""
    shot = os.path.join(work, "ref-%s.png" % name)
    script = "screen %d %d\nlanguage en\n%slaunch\nadvance 2.5\n%sdump\ncapture %s\n" % (
        WIDTH, HEIGHT, head, "wait 10\n" if "server" in head else "", shot)
    if "datadir" not in head:
        script = "datadir %s\n" % os.path.join(work, "ref-data-" + name) + script
    status, dumps, err = game_driver.run(game, script)
    assert status == 0 and dumps and dumps[-1]["scene"] == "TitleScene", err
    return dumps[-1], shot


def box_of(dump, image):
    for node in dump["nodes"]:
        if node.get("image") == image and node.get("visible", True):
            return node["box"]
    raise AssertionError("the driver's title shows no %s" % image)


def region(box, visible, pad=0):
    """A design box (left, bottom, width, height; y up) as an ImageMagick crop in the page's CSS pixels."""
    left, bottom, w, h = box
    x, y = css((left, bottom + h), visible)
    scale = WIDTH / visible[0]
    return "%dx%d+%d+%d" % (w * scale + 2 * pad, h * scale + 2 * pad, max(0, x - pad), max(0, y - pad))


def shows(failures, shot, want, other, crop, what):
    """The region of the page's screenshot looks like the driver's `want` capture rather than its `other`."""
    near, far = (difference(shot, ref, crop=crop, blur=True) for ref in (want, other))
    print("%-44s %.4f to the driver's, %.4f to the other" % (what, near, far))
    failures.need(2 * near < far, "%s: the page's picture is not clearly nearer the driver's (%.4f) than the "
                                  "other state (%.4f)" % (what, near, far))


def inject(name):
    with open(os.path.join(HERE, name)) as f:
        return f.read()


def settle(scene="TitleScene"):
    return {"settle": {"scene": scene, "idle": True}}


def sound(failures, url, refs, taps, work):
    """Held back until the first tap, heard after it, silenced by the toggle, kept silent by the next load."""
    shot = lambda name: os.path.join(work, "sound-%s.png" % name)  # noqa: E731
    steps = [settle(), {"eval": SOUND, "as": "held"},
             {"tap": taps["empty"]}, {"until": "__sound.loud > %d" % HEARD}, {"eval": SOUND, "as": "heard"},
             {"tap": taps["toggle"]}, {"until": "__sound.silent()"}, settle(), {"eval": SOUND, "as": "off"},
             {"shot": shot("off")},
             {"wait": 1.0}, {"eval": SOUND, "as": "off-later"},
             {"reload": True}, settle(), {"shot": shot("again")}, {"tap": taps["empty"]}, settle(),
             {"wait": 1.0}, {"eval": SOUND, "as": "again"},
             {"tap": taps["toggle"]}, {"until": "__sound.loud > %d" % HEARD}, {"eval": SOUND, "as": "on"}]
    report = drive({"url": url, "inject": [inject("sound_probe.js")], "steps": steps}, work, "sound")
    p = report["values"]
    print("sound:", json.dumps(p))
    failures += ["sound: console: " + e for e in report["errors"]]
    need = failures.need
    need(p["held"]["states"] and all(s == "suspended" for s in p["held"]["states"]) and p["held"]["loud"] == 0,
         "before the first tap the page's audio is not held back: %s" % p["held"])
    need("running" in p["heard"]["states"], "after the first tap the audio does not run: %s" % p["heard"])
    need(p["off-later"]["loud"] == p["off"]["loud"], "the toggle did not silence the title: %s, then %s" % (
        p["off"], p["off-later"]))
    need(p["again"]["loud"] == 0, "the next load plays sound though it was turned off: %s" % p["again"])
    need(p["on"]["loud"] > HEARD, "the toggle did not turn the sound on again: %s" % p["on"])
    for name in ("off", "again"):
        shows(failures, shot(name), refs["quiet"], refs["plain"], taps["toggle_region"],
              "sound %s: the toggle shows sound off" % name)


def unsaved(error):
    """The store's own error where the browser keeps nothing: expected while storage is refused or full."""
    return error.startswith("E/store: progress is not being saved")


def refused_storage(failures, url, refs, taps, work):
    """A private window: the game plays and says so, and keeps the session's setting for the session."""
    shot = lambda name: os.path.join(work, "refused-%s.png" % name)  # noqa: E731
    steps = [settle(), {"shot": shot("title")}, {"tap": taps["toggle"]}, settle(), {"tap": taps["start"]},
             settle("SelectLevelScene"), {"key": "Escape"}, settle(), {"shot": shot("back")}]
    report = drive({"url": url, "inject": [inject("refuse_storage.js")], "steps": steps}, work, "refused")
    failures += ["refused storage: console: " + e for e in report["errors"] if not unsaved(e)]
    said = [line for line in report["log"] if "not being saved" in line]
    print("refused storage: the page said %s" % said)
    failures.need(said, "the page never said that progress is not being saved")
    shows(failures, shot("title"), refs["notice"], refs["plain"], taps["notice_region"],
          "refused storage: the title's notice")
    shows(failures, shot("back"), refs["notice"], refs["plain"], taps["notice_region"],
          "refused storage: the notice, back on the title")
    shows(failures, shot("back"), refs["quiet"], refs["plain"], taps["toggle_region"],
          "refused storage: sound off, back on the title")


def promotion_server(server_bin, banner, work, name, app_count, link):
    conf = os.path.join(work, name + ".conf")
    with open(conf, "w") as f:
        f.write("app_count = %d\nbanner_link = %s\nios_link = NON\nandroid_link = NON\n" % (app_count, link))
    out = open(os.path.join(work, name + ".out"), "w+")
    proc = subprocess.Popen([server_bin, "--config", conf, "--banner", banner, "--port", "0"], stdout=out,
                            stderr=subprocess.STDOUT)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        out.seek(0)
        text = out.read()
        if "promotion server at " in text:
            return proc, text.split("promotion server at ")[1].split()[0]
        time.sleep(0.05)
    proc.kill()
    proc.wait()
    raise AssertionError("the promotion server %s did not start" % name)


def configured(server):
    """The host's config.json naming a promotion server, as the page's host serves it."""
    return [{"paths": ["config.json"], "status": 200, "type": "application/json", "body": json.dumps({"server": server})}]


def online(failures, url, hostile, server, refs, taps, work):
    """A hostile server as the host's config.json names it first (its count is the one seen before), then the
    reference one with a new app, by its host's config.json, under a link whose ?server= names the hostile one
    (another origin's: the page never asks it)."""
    shot = lambda name: os.path.join(work, "online-%s.png" % name)  # noqa: E731
    replied = {"until": "(s => s && s.scene === 'TitleScene' && s.resting && s.requests === 0)(window.porcamoState)"}
    # Each tap that opens something is waited for by what it asked the browser to open.
    opened = lambda n: {"until": "(window.__opened || []).length >= %d" % n}  # noqa: E731
    steps = [settle(), replied, {"tap": taps["banner"]}, settle(), {"shot": shot("hostile")},
             {"reload": True, "url": url + "?server=" + hostile, "requests": configured(server)}, settle(), replied,
             {"shot": shot("title")},
             {"tap": taps["osusume"]}, opened(1), {"tap": taps["banner"]}, opened(2), settle()]
    report = drive({"url": url, "requests": configured(hostile), "steps": steps}, work, "online")
    failures += ["online: console: " + e for e in report["errors"]]
    asked = [f["url"] for f in report["loads"][1]["files"] if f["url"].startswith(hostile)]
    failures.need(not asked, "a link's ?server= made the page ask another origin's server: %s" % asked)
    failures.need(any("not used" in line for line in report["log"]), "the page did not say it left ?server= out")
    print("online: the page asked to open %s" % report["opened"])
    want = [[taps["store_page"], "_blank", "noopener"], [BANNER_LINK, "_blank", "noopener"]]
    failures.need(report["opened"] == want, "the page asked to open %s, want %s" % (report["opened"], want))
    shows(failures, shot("hostile"), refs["plain"], refs["server"], taps["banner_region"],
          "online: no banner from the hostile server")
    shows(failures, shot("title"), refs["server"], refs["plain"], taps["badge_region"], "online: the badge")
    shows(failures, shot("title"), refs["server"], refs["plain"], taps["banner_region"], "online: the banner")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--promoserver", required=True)
    parser.add_argument("--banner", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    chromium("web_title_test")
    procs = []
    failures = Failures()
    try:
        with work_folder(args.keep, "porcamo-web-title-") as work, served(args.page) as url:
            hostile_proc, hostile = promotion_server(args.promoserver, args.banner, work, "hostile", 1, HOSTILE_LINK)
            procs.append(hostile_proc)
            server_proc, server = promotion_server(args.promoserver, args.banner, work, "server", 3, BANNER_LINK)
            procs.append(server_proc)

            title, plain = driver_title(args.game, work, "plain")
            _, quiet = driver_title(args.game, work, "quiet", "set SOUNDFLG 1\n")
            # A folder where the store's file should be: the store keeps its values in memory and says so.
            blocked = os.path.join(work, "ref-data-notice")
            os.makedirs(os.path.join(blocked, "store.sqlite"), exist_ok=True)
            noticed, notice = driver_title(args.game, work, "notice", "datadir %s\n" % blocked)
            label = [n["box"] for n in noticed["nodes"] if n.get("text") == "Progress is not being saved"]
            assert label, "the driver's title shows no notice"

            served_title, served_shot = driver_title(args.game, work, "server", "server %s\nset APPCNT 1\n" % server)
            refs = {"plain": plain, "quiet": quiet, "notice": notice, "server": served_shot}
            visible = tuple(title["visible"])
            at = lambda point: css(point, visible)  # noqa: E731
            _, store_dumps, err = game_driver.run(args.game, "screen %d %d\nlanguage en\ndatadir %s\nlaunch\n"
                                                  "advance 2.5\ntap %f %f\nadvance 0.5\ndump\n" % (
                                                      WIDTH, HEIGHT, os.path.join(work, "ref-data-store"),
                                                      *title["title"]["osusume"]))
            store_page = [c["args"][0] for c in store_dumps[-1]["host"] if c["method"] == "onOpenURL"]
            assert len(store_page) == 1, "the driver's more games asked for %s: %s" % (store_page, err)
            toggle = box_of(title, "back/Title/music.png")
            banner = [n["box"] for n in served_title["nodes"] if n.get("tag") == 999 and n.get("visible", True)]
            assert banner and served_title["title"]["newReleaseShown"], "the driver's title shows no banner or badge"
            taps = {"empty": at((visible[0] / 2, visible[1] / 2)), "toggle": at(title["title"]["toggle"]),
                    "start": at(title["title"]["start"]), "osusume": at(title["title"]["osusume"]),
                    "help": at(title["title"]["help"]),
                    "banner": at((banner[0][0] + banner[0][2] / 2, banner[0][1] + banner[0][3] / 2)),
                    "store_page": store_page[0], "toggle_region": region(toggle, visible, 4),
                    "notice_region": region(label[0], visible, 2),
                    "badge_region": region(box_of(served_title, "back/Sinsaku.png"), visible, 4),
                    "banner_region": region(banner[0], visible)}

            sound(failures, url, refs, taps, work)
            refused_storage(failures, url, refs, taps, work)
            online(failures, url, hostile, server, refs, taps, work)
    finally:
        for proc in procs:
            proc.terminate()
            proc.wait()
    finish(failures)


if __name__ == "__main__":
    main()
