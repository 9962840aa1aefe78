"""What the browser tests share: the page served on loopback, Debian's chromium, one plan played through
drive_page.mjs, a free loopback port, a virtual display, a design point in the page's CSS pixels, and how far
two pictures stand apart."""
import contextlib
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", ".."))
WIDTH, HEIGHT = 390, 844  # the phone viewport, in CSS pixels


def chromium(test):
    """Debian's chromium, or the test ends saying how to get it."""
    found = shutil.which("chromium") or shutil.which("chromium-browser")
    if not found:
        sys.exit("%s: chromium not on PATH: run ./setup" % test)
    return found


@contextlib.contextmanager
def work_folder(keep, prefix):
    """A folder for the run's screenshots and plans: `keep` when given (and left there), else a fresh one that
    goes at the end."""
    work = keep or tempfile.mkdtemp(prefix=prefix)
    os.makedirs(work, exist_ok=True)
    try:
        yield work
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def finish(failures):
    """Says what failed and ends the test with its status."""
    for f in failures:
        print("FAIL", f)
    sys.exit(1 if failures else 0)


@contextlib.contextmanager
def served(folder):
    """The page folder served on a loopback port for the block; yields its address."""
    server = subprocess.Popen([sys.executable, os.path.join(REPO, "tools", "web", "serve"), "--port", "0", folder],
                              stdout=subprocess.PIPE, text=True)
    try:
        yield server.stdout.readline().strip()
    finally:
        server.terminate()
        server.wait()


def free_port():
    """A loopback port no one listens on now."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@contextlib.contextmanager
def xvfb():
    """A virtual display of our own for the block, tall enough for a phone's window half as large again; yields
    its DISPLAY."""
    read, write = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1400x24", "-nolisten", "tcp"],
                            pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    try:
        with os.fdopen(read) as f:
            yield ":" + f.readline().strip()
    finally:
        proc.terminate()
        proc.wait()


def drive(plan, work, name):
    """Plays one plan (drive_page.mjs) with a fresh browser profile, in the phone viewport at ratio 1 unless the
    plan says otherwise; the page's report."""
    plan = {"chromium": shutil.which("chromium") or shutil.which("chromium-browser"), "width": WIDTH,
            "height": HEIGHT, "dpr": 1, "profile": os.path.join(work, "profile-" + name), **plan}
    path = os.path.join(work, "plan-%s.json" % name)
    with open(path, "w") as f:
        json.dump(plan, f)
    env = dict(os.environ, NODE_PATH=os.path.join(HERE, "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "drive_page.mjs"), path], capture_output=True, text=True,
                         env=env, timeout=300)
    assert out.returncode == 0, "%s: %s" % (name, out.stderr)
    return json.loads(out.stdout.strip().splitlines()[-1])


def css(point, visible, width=WIDTH):
    """A design point (y up) to the page's CSS pixels in a viewport `width` wide, whose shape the picture fills."""
    scale = width / visible[0]
    return [point[0] * scale, (visible[1] - point[1]) * scale]


def difference(a, b, size=(WIDTH, HEIGHT), crop=None, blur=False):
    """Root mean square difference (0 to 1) of two pictures brought to one size, or of one region of them (CSS
    pixels); `blur` softens both a little first (a label's edges fall a fraction of a pixel apart between the
    browser and the driver)."""
    fitted = []
    for picture in (a, b):
        out = picture + (".region.png" if blur else ".crop.png" if crop else ".fit.png")
        subprocess.run(["convert", picture, "-resize", "%dx%d!" % size, *(["-crop", crop, "+repage"] if crop else []),
                        *(["-blur", "0x2"] if blur else []), out], check=True)
        fitted.append(out)
    out = subprocess.run(["compare", "-metric", "RMSE", *fitted, "null:"], capture_output=True, text=True)
    return float(out.stderr.split("(")[1].split(")")[0])  # "1234.5 (0.0188)": the normalised figure


def packs(folder):
    """The page's asset packs by group name, as paths in the page folder ("assets/select.<hash>.pack")."""
    with open(os.path.join(folder, "assets", "load-order.json")) as f:
        return {g["name"]: "assets/" + g["pack"] for g in json.load(f)["groups"]}
