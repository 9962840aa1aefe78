#!/usr/bin/env python3
"""Two game windows side by side under Xvfb with a window manager (openbox): the window without the focus is
still on show, so the first click on it counts (it is not spent on bringing the game back from the
background) and its animations go on while the other window has the focus; minimised and restored, it
moves again. Exits 77 (skipped) when Xvfb,
openbox or the X tools are not installed."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from screenshot_test import Desktop, Failure, layout, need, start_xvfb
from window_fit_test import settled_placement, wait_for_wm

SKIP = 77
SCREEN = (1600, 900)


def open_game(game, display, work, name, log):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    state = os.path.join(work, name + ".json")
    proc = subprocess.Popen([game, "--datadir", os.path.join(work, name), "--state", state], env=env, stdout=log,
                            stderr=log)
    desk = Desktop(display, proc, proc.pid, state)
    desk.find_window()
    desk.wait("the title of " + name, lambda s: "title" in s)
    settled_placement(display, str(desk.window))
    return desk


def place(desk, x):
    """Moves the window's frame to (x, 0) and waits until it stands there."""
    desk.x("xdotool", "windowmove", "--sync", str(desk.window), str(x), "0")
    settled_placement(desk.display, str(desk.window))
    desk.size = desk.geometry()


def activate(desk):
    desk.x("xdotool", "windowactivate", "--sync", str(desk.window))
    deadline = time.monotonic() + 10
    while desk.x("xdotool", "getwindowfocus").stdout.strip() != str(desk.window):
        need(time.monotonic() < deadline, "the window manager did not give the window the focus")
        time.sleep(0.05)


def grab(desk):
    return subprocess.run(["import", "-window", str(desk.window), "-depth", "8", "rgb:-"], env=desk.env,
                          capture_output=True, timeout=60).stdout


def run(opts, work, log):
    sys.dont_write_bytecode = True
    sys.path.insert(0, opts.support)
    import game_driver

    start, level1, close, _, visible = layout(game_driver, opts.headless_game, work)
    xvfb, display = start_xvfb(log, "%dx%dx24" % SCREEN)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=log, stderr=log)
    desks = []
    try:
        wait_for_wm(display, wm)
        for name in ("first", "second"):
            desks.append(open_game(opts.game, display, work, name, log))
        first, second = desks
        for desk, x in ((first, 0), (second, SCREEN[0] // 2)):
            desk.visible = visible
            place(desk, x)

        # The first click on the window without the focus presses the title's start button.
        activate(second)
        first.click(start)
        first.wait("level selection after one click on the unfocused window",
                   lambda s: "select" in s and not s["select"]["busy"])
        first.click(level1)
        first.wait_play("level 1 with how to play", lambda g: g["phase"] == "helpOpen")
        first.click(close)
        first.wait_play("level 1 ready", lambda g: g["phase"] == "ready")

        # With the focus on the other window, the board's pieces and cats go on moving.
        activate(second)
        time.sleep(0.5)
        pictures = []
        for _ in range(6):
            pictures.append(grab(first))
            time.sleep(0.25)
        need(all(pictures), "cannot capture the unfocused window")
        need(len(set(pictures)) > 1, "the unfocused window's picture stood still for 1.5 s")
        # Minimised it is in the background; brought back, it moves again.
        first.x("xdotool", "windowminimize", "--sync", str(first.window))
        time.sleep(0.5)
        activate(first)
        time.sleep(0.5)
        again = []
        for _ in range(6):
            again.append(grab(first))
            time.sleep(0.25)
        need(all(again) and len(set(again)) > 1, "the window restored after minimising stood still for 1.5 s")
        for desk in desks:
            need(desk.game.poll() is None, "a game exited")
    finally:
        for desk in desks:
            if desk.game.poll() is None:
                desk.game.terminate()
                try:
                    desk.game.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    desk.game.kill()
                    desk.game.wait()
        wm.terminate()
        wm.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--headless-game", required=True)
    parser.add_argument("--support", required=True, help="directory of game_driver.py")
    opts = parser.parse_args()
    for needed in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "import"):
        if not shutil.which(needed):
            print("skipped: %s is not installed" % needed)
            return SKIP
    with tempfile.TemporaryDirectory() as work, open(os.path.join(work, "log.txt"), "w+") as log:
        try:
            run(opts, work, log)
        except Failure as failure:
            log.seek(0)
            print("FAILED: %s\n--- log ---\n%s" % (failure, log.read()[-4000:]))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
