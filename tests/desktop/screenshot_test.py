#!/usr/bin/env python3
"""The desktop game in a real window under Xvfb: opens it as the README's run command does, checks the window
(size, name, icon, resizable), goes from the title to level selection by Tab and Enter, plays level 1's winning
taps with real mouse clicks, saves captures, compares the last one with the headless game after the same taps,
closes the window as a window manager would and checks that the game exited cleanly and kept its progress. Each
step waits on the state the game keeps in a file (--state): the scene it should show, its phase, the moves left.
Exits 77 (skipped) when Xvfb is not installed."""
import argparse
import ctypes
import ctypes.util
import json
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
MOVE_SECONDS = 3.5  # a move, its falls and its shift take up to about 3 s of game time (for the headless twin)
LOGO_SECONDS = 2.5  # the logo animation lasts two seconds; the title follows it
ESCAPE_SECONDS = 1.6  # into the last move, its cat is walking off the bottom row
CLEAR_SECONDS = 6.0  # after the last move's time, the clear panel is in place and holds still
STATE_TIMEOUT = 60  # the longest real wait for one step's state, on a loaded machine


class Failure(Exception):
    pass


def need(condition, message):
    if not condition:
        raise Failure(message)


def tool(*cmd, env=None):
    return subprocess.run(cmd, env=env, capture_output=True, text=True, timeout=60)


def start_xvfb(log, screen="800x1100x24"):
    """Xvfb on a free display (it picks the number and writes it to a pipe); returns (process, ":N")."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=log, stderr=log)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + 20
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip().isdigit():
        xvfb.kill()
        xvfb.wait()
        raise Failure("Xvfb did not report a display number")
    return xvfb, ":" + number.decode().strip()


def close_window(display, window):
    """Sends WM_DELETE_WINDOW, as a window manager does for the close button (there is none under Xvfb;
    xdotool's windowclose would destroy the window under the game instead)."""
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                    ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x11.XOpenDisplay(display.encode())
    need(dpy, "cannot open the display " + display)
    ev = Event()
    ev.xclient.type = 33  # ClientMessage
    ev.xclient.window = window
    ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.data[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
    x11.XSendEvent(dpy, window, 0, 0, ctypes.byref(ev))
    x11.XFlush(dpy)
    x11.XCloseDisplay(dpy)


def std_dev(png):
    """Standard deviation of the grey levels, 0 … 1: near 0 for a blank (one-colour) picture."""
    out = tool("convert", png, "-colorspace", "Gray", "-format", "%[fx:standard_deviation]", "info:")
    return float(out.stdout.strip() or 0)


def difference(a, b, scale=100):
    """Normalised root-mean-square difference of two pictures of one size, 0 … 1, optionally after scaling
    both down (which evens out how the window and the software renderer filter the same pictures)."""
    with tempfile.TemporaryDirectory() as tmp:
        small = []
        for i, png in enumerate((a, b)):
            small.append(os.path.join(tmp, "%d.png" % i))
            tool("convert", png, "-resize", "%d%%" % scale, small[-1])
        out = tool("compare", "-metric", "RMSE", small[0], small[1], "null:")
    return float(out.stderr.split("(")[1].split(")")[0]) if "(" in out.stderr else 1.0


class Desktop:
    def __init__(self, display, game, pid, state_path=None):
        self.env = dict(os.environ, DISPLAY=display)
        self.display, self.game, self.pid = display, game, pid
        self.state_path = state_path
        self.window = None
        self.size = (0, 0)
        self.visible = (480.0, 853.333)

    def state(self):
        """The game's state as it last wrote it, or {} before the first (the file is replaced whole)."""
        need(self.state_path, "the game was started without --state")
        try:
            with open(self.state_path, encoding="utf-8") as f:
                return json.load(f)
        except FileNotFoundError:
            return {}

    def wait(self, what, want):
        """Waits until the game's state, out of any scene transition, satisfies want(state); returns it.
        `what` names the awaited state in the failure."""
        deadline = time.monotonic() + STATE_TIMEOUT
        while time.monotonic() < deadline:
            need(self.game.poll() is None, "the game exited while waiting for %s" % what)
            state = self.state()
            if state and not state["transition"] and want(state):
                return state
            time.sleep(0.05)
        raise Failure("no %s within %d s (the game's state: %s)"
                      % (what, STATE_TIMEOUT, json.dumps(self.state())[:400]))

    def wait_play(self, what, want):
        """Waits for the play scene's state (its dump section) to satisfy want; returns that section."""
        return self.wait(what, lambda s: "game" in s and want(s["game"]))["game"]

    def x(self, *cmd):
        return tool(*cmd, env=self.env)

    def find_window(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            need(self.game.poll() is None, "the game exited before opening its window")
            found = self.x("xdotool", "search", "--pid", str(self.pid), "--name", "^Porcamo$").stdout.split()
            if found:
                self.window = int(found[0])
                return
            time.sleep(0.2)
        raise Failure("no window named Porcamo within %d s" % timeout)

    def wait_size(self, size, timeout=20):
        """Waits until the window has the size and the game drew it at that size (a new size changes nothing
        in the game's state: its picture settles)."""
        deadline = time.monotonic() + timeout
        while self.geometry() != size:
            need(time.monotonic() < deadline, "the window did not take the size %dx%d" % size)
            time.sleep(0.05)
        self.wait_still("the window at %dx%d" % size)

    def wait_still(self, what, timeout=STATE_TIMEOUT):
        """Waits until two captures a tenth of a second apart are the same: what is left of an animation the
        state does not follow (the clear panel's stars) has ended."""
        deadline = time.monotonic() + timeout
        previous = None
        while True:
            pixels = subprocess.run(["import", "-window", str(self.window), "-depth", "8", "rgb:-"], env=self.env,
                                    capture_output=True, timeout=60).stdout
            if pixels and pixels == previous:
                return
            need(time.monotonic() < deadline, "the picture of %s did not settle within %d s" % (what, timeout))
            previous = pixels
            time.sleep(0.1)

    def geometry(self):
        out = self.x("xdotool", "getwindowgeometry", str(self.window)).stdout
        w, h = out.split("Geometry:")[1].split()[0].split("x")
        return int(w), int(h)

    def key(self, name):
        r = self.x("xdotool", "key", "--window", str(self.window), name)
        need(r.returncode == 0, "xdotool key failed: " + r.stderr)

    def click(self, design):
        """A left click at a design point (origin bottom-left) of the un-letterboxed 540 x 960 window."""
        ppu = self.size[0] / self.visible[0]
        px, py = round(design[0] * ppu), round((self.visible[1] - design[1]) * ppu)
        r = self.x("xdotool", "mousemove", "--window", str(self.window), str(px), str(py), "click", "1")
        need(r.returncode == 0, "xdotool click failed: " + r.stderr)

    def capture(self, path):
        r = self.x("import", "-window", str(self.window), path)
        need(r.returncode == 0 and os.path.exists(path), "cannot capture the window: " + r.stderr)
        return path


def layout(game_driver, game, work):
    """Where the start button, level 1's button, the how-to-play close button and the cells are on a 540 x 960
    screen, from the headless game itself (design units)."""
    centres, visible = game_driver.cell_centres(game, (540, 960))
    script = "screen 540 960\ndatadir %s\nlaunch\nadvance %.1f\ndump\n" % (os.path.join(work, "layout"), LOGO_SECONDS)
    status, dumps, err = game_driver.run(game, script)
    need(status == 0 and dumps, "headless layout run failed: " + err)
    start = game_driver.node_centre(dumps[0], "back/Title/Start1.png") or game_driver.node_centre(
        dumps[0], "back/Title/Start0.png")
    need(start, "the title shows no start button")
    script += "tap %.2f %.2f\nadvance 1.0\ndump\n" % start
    status, dumps, err = game_driver.run(game, script)
    need(status == 0 and len(dumps) == 2, "headless layout run failed: " + err)
    level1 = game_driver.node_centre(dumps[1], "back/Stage/Stage1.png")
    need(level1, "level selection shows no open level")
    status, dumps, err = game_driver.run(game, script + "tap %.2f %.2f\nadvance 1.5\ndump\n" % level1)
    need(status == 0 and len(dumps) == 3, "headless layout run failed: " + err)
    close = game_driver.node_centre(dumps[2], "back/Gamesetumei/Tojiru.png")
    need(close, "level 1 shows no how-to-play close button")
    return start, level1, close, centres, visible


def headless_twin(game_driver, game, work, start, level1, close, centres, taps, out):
    """The same clicks played headless on a 540 x 960 screen; its capture after the last move."""
    lines = ["screen 540 960", "datadir " + os.path.join(work, "twin"), "launch", "advance %.1f" % LOGO_SECONDS,
             "tap %.2f %.2f" % start, "advance 1.0", "tap %.2f %.2f" % level1, "advance 1.5",
             "tap %.2f %.2f" % close, "advance 0.5"]
    for x, y in taps:
        lines += ["tap %.2f %.2f" % centres[(x, y)], "advance %.1f" % MOVE_SECONDS]
    # The clear panel in place and its stars shown, as the window's last capture waits for.
    lines += ["advance %.1f" % CLEAR_SECONDS, "capture " + out]
    status, _, err = game_driver.run(game, "\n".join(lines) + "\n")
    need(status == 0 and os.path.exists(out), "headless twin run failed: " + err)
    return out


def winning_taps(path, level=1):
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split("#", 1)[0].split()
            if words and words[0] == str(level):
                return [tuple(int(v) for v in w.split(",")) for w in words[1:]]
    raise Failure("no winning line for level %d in %s" % (level, path))


def run(opts, work, log):
    sys.dont_write_bytecode = True  # the test must not write into the source tree
    sys.path.insert(0, opts.support)
    import game_driver

    start, level1, close, centres, visible = layout(game_driver, opts.headless_game, work)
    taps = winning_taps(opts.winning)
    datadir = os.path.join(work, "data")
    xvfb, display = start_xvfb(log)
    game = None
    game_log = open(os.path.join(opts.out, "game.log"), "w")
    try:
        # There is no sound card under Xvfb: SDL's silent device keeps the sound on.
        env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
        state_path = os.path.join(work, "state.json")
        game = subprocess.Popen([opts.game, "--datadir", datadir, "--state", state_path], env=env,
                                stdout=game_log, stderr=game_log)
        desk = Desktop(display, game, game.pid, state_path)
        desk.visible = visible
        desk.find_window()
        desk.wait("title", lambda s: "title" in s)  # after the logo

        desk.size = desk.geometry()
        need(desk.size == (540, 960), "the window is %dx%d, want 540x960" % desk.size)
        name = desk.x("xdotool", "getwindowname", str(desk.window)).stdout.strip()
        need(name == "Porcamo", "the window is named %r" % name)
        icon = desk.x("xprop", "-id", str(desk.window), "-notype", "32c", "_NET_WM_ICON").stdout
        need("=" in icon, "the window has no icon (_NET_WM_ICON): " + icon.strip())
        icon_size = [int(v) for v in icon.split("=", 1)[1].replace(",", " ").split()[:2]]
        hints = desk.x("xprop", "-id", str(desk.window), "WM_NORMAL_HINTS").stdout
        fixed = "maximum size: 540 by 960" in hints and "minimum size: 540 by 960" in hints
        need(not fixed, "the window cannot be resized: " + hints.strip())

        shots = []

        def shot(label, name):
            shots.append((label, desk.capture(os.path.join(opts.out, "%02d-%s.png" % (len(shots) + 1, name)))))

        shot("title", "title")
        desk.click(start)  # a tiled fade into level selection
        desk.wait("level selection", lambda s: "select" in s and not s["select"]["busy"])
        shot("level selection", "select")
        desk.key("Escape")  # back to the title
        desk.wait("title after Esc", lambda s: "title" in s)
        shot("title after Esc", "title-again")
        # By keys this time: Tab walks the title's buttons in reading order (share, sound, how to play, other
        # apps, start) and Enter presses the focused one.
        for _ in range(5):
            desk.key("Tab")
        desk.key("Return")
        desk.wait("level selection by keys", lambda s: "select" in s and not s["select"]["busy"])
        shot("level selection by keys", "select-keys")
        desk.click(level1)  # a fade into the play scene and the how-to-play page zooming in
        desk.wait_play("level 1 with how to play", lambda g: g["level"] == 1 and g["phase"] == "helpOpen")
        shot("how to play", "howto")
        desk.click(close)
        play = desk.wait_play("level 1 ready for a tap", lambda g: g["phase"] == "ready")
        shot("level 1", "level1")
        for i, (x, y) in enumerate(taps):
            moves = play["movesLeft"]
            desk.click(centres[(x, y)])
            last = i == len(taps) - 1
            if last:
                # A moment inside the move, not a state it holds: taken by the clock.
                time.sleep(ESCAPE_SECONDS)
                shot("escape", "escape")
            settled = "cleared" if last else "ready"  # the clear panel takes its buttons after the last
            play = desk.wait_play("board after tap %d" % (i + 1),
                                  lambda g: g["movesLeft"] == moves - 1 and g["phase"] == settled)
            if last:
                desk.wait_still("the clear panel")
            shot("after tap %d (%d,%d)" % (i + 1, x, y), "tap%d" % (i + 1))

        for label, png in shots:
            need(std_dev(png) > 0.05, "the %s capture is blank (%s)" % (label, png))
        # Every click changed the picture: a click the game did not take would leave the board as it was.
        for (la, a), (lb, b) in zip(shots, shots[1:]):
            need(difference(a, b) > 0.005, "nothing changed between the %s and %s captures" % (la, lb))
        twin = headless_twin(game_driver, opts.headless_game, work, start, level1, close, centres, taps,
                             os.path.join(opts.out, "headless-twin.png"))
        # Seen at a quarter size, the same board differs by about 0.04, the board one move earlier by 0.13.
        gap = difference(shots[-1][1], twin, 25)
        need(gap < 0.08, "the window after the winning taps differs from the headless game (RMSE %.3f)" % gap)

        # Resizable: a wider window letterboxes the same picture.
        desk.x("xdotool", "windowsize", str(desk.window), "720", "960")
        desk.wait_size((720, 960))
        wide = desk.capture(os.path.join(opts.out, "%02d-resized.png" % (len(shots) + 1)))
        need(desk.geometry() == (720, 960), "the window did not take the new size")
        need(std_dev(wide) > 0.05, "the resized window is blank")

        need(game.poll() is None, "the game exited during play")
        close_window(display, desk.window)
        try:
            status = game.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure("the game did not quit within 20 s of its window closing")
        need(status == 0, "the game exited with status %d after its window closed" % status)
    finally:
        if game and game.poll() is None:
            game.kill()
            game.wait()
        xvfb.terminate()
        xvfb.wait()
        game_log.close()

    with open(os.path.join(opts.out, "game.log")) as f:
        game_err = f.read()
    missing = game_driver.missing_assets(game_err)
    need(not missing, "missing assets in the window run:\n" + "\n".join(line for _, line in missing))
    need("cannot open the audio device" not in game_err, "the sound was off: " + game_err)
    # The progress written in the window (the how-to-play seen) is there for the next start.
    status, dumps, err = game_driver.run(opts.headless_game, "datadir %s\nlaunch\ndump\n" % datadir)
    need(status == 0 and dumps, "cannot read back the store: " + err)
    store = dumps[0].get("store", {})
    need(store.get("UDHOWTOPLAY") == 1, "the store after closing the window lacks UDHOWTOPLAY=1: %s" % store)
    print("window 540x960 named Porcamo, icon %dx%d, resizable; %d captures in %s; headless twin RMSE %.3f"
          % (icon_size[0], icon_size[1], len(shots) + 1, opts.out, gap))


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--game", required=True, help="the start that opens the window (the porcamo launcher)")
    ap.add_argument("--headless-game", required=True, help="the start used for headless layout and checks")
    ap.add_argument("--winning", required=True, help="winning tap sequences, one level a line")
    ap.add_argument("--support", required=True, help="directory of game_driver.py")
    ap.add_argument("--out", required=True, help="where the captures go")
    opts = ap.parse_args()
    if not shutil.which("Xvfb"):
        print("SKIPPED: Xvfb is not installed (./setup installs xvfb); the desktop window cannot be tested")
        return SKIP
    missing = [t for t in ("xdotool", "xprop", "import", "convert", "compare") if not shutil.which(t)]
    if missing:
        print("FAILED: %s not installed (./setup installs xdotool, x11-utils, imagemagick)" % ", ".join(missing))
        return 1
    os.makedirs(opts.out, exist_ok=True)
    began = time.monotonic()
    with tempfile.TemporaryDirectory(prefix="porcamo-desktop-") as work, \
            open(os.path.join(opts.out, "xvfb.log"), "w") as log:
        try:
            run(opts, work, log)
        except Failure as e:
            print("FAILED: %s (captures and game.log in %s)" % (e, opts.out))
            return 1
    print("passed in %.1f s" % (time.monotonic() - began))
    return 0


if __name__ == "__main__":
    sys.exit(main())
