#!/usr/bin/env python3
"""The default window on a small laptop display: under Xvfb at 1366 x 768 with a window manager (openbox), the
whole window, frame and title bar included, is on screen and keeps the 9 : 16 shape; a size given with
--window stands; a data directory that cannot be used gives one clear error line and the game still opens.
On a 3840 x 2160 screen the default window is twice its size, 1080 x 1920, and the game draws it at that many
pixels (its frame follows the window), so the picture is as sharp as at one time.
Exits 77 (skipped) when Xvfb or openbox is not installed."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

from screenshot_test import Failure, need, start_xvfb, tool

SKIP = 77
SCREEN = (1366, 768)
LARGE = (3840, 2160)


def window_of(display, pid, timeout=30):
    env = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = tool("xdotool", "search", "--onlyvisible", "--pid", str(pid), "--name", "^Porcamo$", env=env)
        if found.stdout.split():
            return found.stdout.split()[0]
        time.sleep(0.2)
    raise Failure("no Porcamo window appeared")


def wait_for_wm(display, wm, timeout=20):
    """Waits until the window manager has taken over the screen (it names itself on the root window)."""
    env = dict(os.environ, DISPLAY=display)
    deadline = time.monotonic() + timeout
    while "window id" not in tool("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", env=env).stdout:
        need(wm.poll() is None, "openbox did not start")
        need(time.monotonic() < deadline, "openbox did not take over the screen within %d s" % timeout)
        time.sleep(0.1)


def placement(display, window):
    """(x, y, width, height) of the window's inside on the screen and its frame (left, right, top, bottom),
    the frame None while the window manager has given it none."""
    env = dict(os.environ, DISPLAY=display)
    info = tool("xwininfo", "-id", window, env=env).stdout
    field = {}
    for line in info.splitlines():
        key, _, value = line.strip().partition(":")
        field[key] = value.strip()
    inside = tuple(int(field[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))
    extents = tool("xprop", "-id", window, "_NET_FRAME_EXTENTS", env=env).stdout
    frame = tuple(int(v) for v in extents.split("=")[1].split(",")) if "=" in extents else None
    return inside, frame


def settled_placement(display, window, timeout=20):
    """The placement once the window is framed and neither the game's fit nor the window manager moves it
    any more: the same in three reads a tenth of a second apart."""
    deadline = time.monotonic() + timeout
    reads = []
    while True:
        reads = (reads + [placement(display, window)])[-3:]
        if len(reads) == 3 and reads[0][1] is not None and reads.count(reads[0]) == 3:
            return reads[0]
        need(time.monotonic() < deadline, "the window was not framed and placed within %d s: last %s"
             % (timeout, reads[-1]))
        time.sleep(0.1)


def open_game(game, display, args, log):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    return subprocess.Popen([game, *args], env=env, stdout=log, stderr=log)


def run(opts, work, log):
    xvfb, display = start_xvfb(log, "%dx%dx24" % SCREEN)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=log, stderr=log)
    games = []
    try:
        wait_for_wm(display, wm)

        game = open_game(opts.game, display, ["--datadir", os.path.join(work, "data")], log)
        games.append(game)
        window = window_of(display, game.pid)
        (x, y, w, h), (left, right, top, bottom) = settled_placement(display, window)
        need(top > 0, "no title bar: frame %s" % ((left, right, top, bottom),))
        need(x - left >= 0 and y - top >= 0 and x + w + right <= SCREEN[0] and y + h + bottom <= SCREEN[1],
             "the window (%d, %d) %dx%d with frame %s is not wholly on the %dx%d screen"
             % (x, y, w, h, (left, right, top, bottom), *SCREEN))
        need(abs(w / h - 9 / 16) < 0.005, "the window %dx%d lost the 9 : 16 shape" % (w, h))
        need(h + top + bottom >= SCREEN[1] - 2, "the window %dx%d does not use the screen's height" % (w, h))
        game.terminate()
        game.wait(timeout=20)

        # A size from the command line stands, even where it does not fit; a file as the data directory is
        # one clear error, and the game opens all the same, playing without saving.
        plain = os.path.join(work, "plain")
        open(plain, "w").close()
        errors = os.path.join(work, "errors.txt")
        with open(errors, "w") as err:
            game = open_game(opts.game, display, ["--window", "600x900", "--datadir", plain], err)
            games.append(game)
            window = window_of(display, game.pid)
            (_, _, w, h), _ = settled_placement(display, window)
            need((w, h) == (600, 900), "--window 600x900 gave %dx%d" % (w, h))
            game.terminate()
            game.wait(timeout=20)
        said = open(errors).read()
        need("playing without saving" in said, "no clear error for the unusable data directory:\n" + said)
    finally:
        stop(games, wm, xvfb)


def stop(games, wm, xvfb):
    for g in games:
        if g.poll() is None:
            g.kill()
            g.wait()
    wm.terminate()
    wm.wait(timeout=10)
    xvfb.terminate()
    xvfb.wait(timeout=10)


def run_large(opts, work, log):
    xvfb, display = start_xvfb(log, "%dx%dx24" % LARGE)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display), stdout=log, stderr=log)
    games = []
    try:
        wait_for_wm(display, wm)
        said = os.path.join(work, "large.txt")
        with open(said, "w") as err:
            game = open_game(opts.game, display, ["--verbose", "--datadir", os.path.join(work, "large")], err)
            games.append(game)
            window = window_of(display, game.pid)
            (_, _, w, h), _ = settled_placement(display, window)
            need((w, h) == (1080, 1920), "on a %dx%d screen the window is %dx%d, want 1080x1920" % (*LARGE, w, h))
            deadline = time.monotonic() + 20
            while "frame 1080 x 1920" not in open(said).read():
                need(time.monotonic() < deadline, "the game's frame did not follow the window to 1080 x 1920:\n"
                     + open(said).read()[-2000:])
                time.sleep(0.1)
            game.terminate()
            game.wait(timeout=20)
    finally:
        stop(games, wm, xvfb)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    opts = parser.parse_args()
    for needed in ("Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if not shutil.which(needed):
            print("skipped: %s is not installed" % needed)
            return SKIP
    with tempfile.TemporaryDirectory() as work, open(os.path.join(work, "log.txt"), "w+") as log:
        try:
            run(opts, work, log)
            run_large(opts, work, log)
        except Failure as failure:
            log.seek(0)
            print("FAILED: %s\n--- log ---\n%s" % (failure, log.read()[-4000:]))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
