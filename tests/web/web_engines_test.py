#!/usr/bin/env python3
"""The title in the two other browser engines, under Xvfb, against the headless driver's capture:
- Firefox (puppeteer over WebDriver BiDi) whose WebGL is Mesa's llvmpipe, a software rasteriser: the game
  chooses its software renderer before the canvas has any context, and the title shows;
- WebKit (its MiniBrowser through WebKitWebDriver) with WebGL turned off: the page starts without WebGL at all.

Usage: web_engines_test.py --game build/porcamo_native --page build-web/page
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "playthrough"))
import game_driver  # noqa: E402
from page_support import HERE, HEIGHT, WIDTH, difference, finish, served, work_folder  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
WEBKIT_DRIVER = "/usr/bin/WebKitWebDriver"
MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"
THRESHOLD = 0.10  # as the other page tests: the title's sparkles move in real time


def xvfb():
    """A virtual display of our own; (process, DISPLAY)."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    with os.fdopen(read) as f:
        number = f.readline().strip()
    return proc, ":" + number


def firefox(failures, url, ref, work, env):
    shot = os.path.join(work, "firefox.png")
    out = subprocess.run(["node", os.path.join(HERE, "other_engine.mjs"), FIREFOX, url, shot], capture_output=True,
                         text=True, env=dict(env, NODE_PATH=os.path.join(HERE, "node_modules")), timeout=240)
    if out.returncode != 0:
        failures.append("firefox: %s" % out.stderr[-1500:])
        return
    report = json.loads(out.stdout.strip().splitlines()[-1])
    d = difference(shot, ref)
    print("firefox: WebGL %r; %s; title %.4f from the driver's" % (report["webgl"], [
        line for line in report["log"] if "Renderer" in line], d))
    failures += ["firefox: console: " + e for e in report["errors"]]
    if not (report["state"] or {}).get("scene") == "TitleScene" or d > THRESHOLD:
        failures.append("firefox: the title does not show (%s, %.4f)" % (report["state"], d))
    if "software rasteriser" not in " ".join(report["log"]):
        failures.append("firefox: WebGL was not the software rasteriser the test is for: %r" % report["webgl"])


def webkit(failures, url, reference_at, work, env):
    from selenium import webdriver
    shot = os.path.join(work, "webkit.png")
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    options = webdriver.WebKitGTKOptions()
    options.binary_location = MINIBROWSER
    options.add_argument("--automation")
    options.add_argument("--enable-webgl=false")
    os.environ["DISPLAY"] = env["DISPLAY"]
    browser = webdriver.WebKitGTK(executable_path=WEBKIT_DRIVER, port=port, options=options)
    try:
        browser.set_window_size(WIDTH, HEIGHT)
        browser.get(url)
        state = None
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            state = browser.execute_script("return window.porcamoState || null")
            if state and state["scene"] == "TitleScene" and state["resting"] and not state["transition"]:
                break
            time.sleep(0.2)
        time.sleep(1.5)
        webgl = browser.execute_script("return typeof WebGLRenderingContext")
        failed = browser.execute_script("return (document.getElementById('page-failed') || {}).innerText || ''")
        size = browser.execute_script("return [innerWidth, innerHeight]")
        browser.save_screenshot(shot)
    finally:
        browser.quit()
    d = difference(shot, reference_at(size), size=tuple(size))
    print("webkit: WebGL %s; %s; title %.4f from the driver's (%dx%d)" % (webgl, state, d, *size))
    if failed:
        failures.append("webkit: the page says %r" % failed)
    if webgl != "undefined":
        failures.append("webkit: WebGL is there (%s): the test is for a WebKit without it" % webgl)
    if not (state or {}).get("scene") == "TitleScene" or d > THRESHOLD:
        failures.append("webkit: the title does not show (%s, %.4f)" % (state, d))


def reference(game, work, size):
    shot = os.path.join(work, "ref-title-%dx%d.png" % tuple(size))
    status, _, err = game_driver.run(game, "screen %d %d\nlanguage en\ndatadir %s\nlaunch\nadvance 2.5\ncapture %s\n" % (
        *size, os.path.join(work, "ref-%dx%d" % tuple(size)), shot))
    assert status == 0, err
    return shot


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--page", required=True)
    parser.add_argument("--keep", help="a folder to keep the screenshots in")
    args = parser.parse_args()
    for tool in (FIREFOX, WEBKIT_DRIVER, MINIBROWSER, shutil.which("Xvfb")):
        if not tool or not os.path.exists(tool):
            sys.exit("web_engines_test: %s is not installed: run ./setup" % tool)
    failures = []
    display, name = xvfb()
    try:
        env = dict(os.environ, DISPLAY=name)
        env.pop("WAYLAND_DISPLAY", None)
        with work_folder(args.keep, "porcamo-web-engines-") as work, served(args.page) as url:
            firefox(failures, url, reference(args.game, work, (WIDTH, HEIGHT)), work, env)
            # WebKit's window keeps some of its height for itself: the driver's capture at the page's own size.
            webkit(failures, url, lambda size: reference(args.game, work, size), work, env)
    finally:
        display.terminate()
        display.wait()
    finish(failures)


if __name__ == "__main__":
    main()
