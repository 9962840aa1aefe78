#!/usr/bin/env python3
"""The Debian package as a player gets it: lintian finds no error in it, nor a TrueType font under another name;
installed by dpkg into a fresh root, it wants no JVM, its menu entry and AppStream metadata validate, its icons
are there in every size, `porcamo --help` (with the keys), `--version` and a bad option answer (with nothing but
the error on stderr); the package's version is the one --version, the AppStream release and the man page give;
the menu entry's Exec line, run under Xvfb with a window manager and a
stand-in xdg-open first on PATH, opens the Porcamo window, of the menu entry's StartupWMClass, with the title drawn (matching the headless
capture of the title), saves under $XDG_DATA_HOME/porcamo, and "more games" asks xdg-open for the store page.
Against the reference promotion server a banner tap asks for its link, and a hostile server's
`javascript:` or `http://-h` link reaches nobody. Removing the package leaves the saves alone.
Exits 77 (skipped) when Xvfb or openbox is not installed."""
import argparse
import glob
import gzip
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

SKIP = 77
LOGO_SECONDS = 2.5  # the logo plays for two seconds before the title
SCREEN = (540, 960)
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)
BANNER = (240.0, 798.333)  # the banner's centre on a 540 x 960 title (design units), checked headless below


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=kw.pop("timeout", 120), **kw)


def install(deb, root):
    """dpkg into an empty root of its own: a fresh status file, no maintainer scripts needing a chroot."""
    admin = os.path.join(root, "var/lib/dpkg")
    for d in ("info", "updates", "triggers"):
        os.makedirs(os.path.join(admin, d))
    open(os.path.join(admin, "status"), "w").close()
    r = run(["dpkg", "--root=" + root, "--log=/dev/null", "--force-not-root", "--force-depends",
             "--force-script-chrootless", "--no-triggers", "-i", deb])
    need(r.returncode == 0, "dpkg -i into a fresh root failed:\n" + r.stdout + r.stderr)


def remove(root):
    r = run(["dpkg", "--root=" + root, "--log=/dev/null", "--force-not-root", "--force-depends",
             "--force-script-chrootless", "--no-triggers", "-r", "porcamo"])
    need(r.returncode == 0, "dpkg -r failed:\n" + r.stdout + r.stderr)
    need(not os.path.exists(os.path.join(root, "usr/games/porcamo")), "dpkg -r left the launcher")


def check_files(deb, root):
    r = run(["lintian", "--fail-on", "error", deb], timeout=300)
    need(r.returncode == 0, "lintian reports errors:\n" + r.stdout + r.stderr)
    need("truetype-font-wrong-filename" not in r.stdout, "lintian: a TrueType font under another name:\n" + r.stdout)
    # The Java host stays in the source tree: nothing the package needs is a JVM.
    fields = run(["dpkg-deb", "-f", deb, "Depends", "Recommends"]).stdout
    need(not any(w in fields for w in ("jre", "jdk", "java")), "the package wants a JVM: " + fields)
    linked = run(["ldd", os.path.join(root, "usr/games/porcamo")]).stdout
    need("libjvm" not in linked, "the launcher links the JVM:\n" + linked)
    desktop = os.path.join(root, "usr/share/applications/net.velkora.porcamo.desktop")
    r = run(["desktop-file-validate", desktop])
    need(r.returncode == 0 and not r.stdout.strip(), "desktop-file-validate: " + r.stdout + r.stderr)
    r = run(["appstreamcli", "validate", "--no-net", "--pedantic",
             os.path.join(root, "usr/share/metainfo/net.velkora.porcamo.metainfo.xml")])
    need(r.returncode == 0, "appstreamcli validate --no-net:\n" + r.stdout + r.stderr)
    r = run(["appstreamcli", "validate-tree", "--no-net", root])
    need(r.returncode == 0, "appstreamcli validate-tree --no-net:\n" + r.stdout + r.stderr)
    for size in ICON_SIZES:
        png = os.path.join(root, "usr/share/icons/hicolor/%dx%d/apps/net.velkora.porcamo.png" % (size, size))
        need(os.path.exists(png), "no %d px icon" % size)
        got = run(["identify", "-format", "%wx%h", png]).stdout
        need(got == "%dx%d" % (size, size), "the %d px icon is %s" % (size, got))
    need(os.path.exists(os.path.join(root, "usr/share/icons/hicolor/scalable/apps/net.velkora.porcamo.svg")),
         "no scalable icon")
    need(os.path.exists(os.path.join(root, "usr/share/man/man6/porcamo.6.gz")), "no man page")
    # One version: the package's is the one --version (check_options), the AppStream release and the man page
    # give; the keys are in both.
    version = run(["dpkg-deb", "-f", deb, "Version"]).stdout.strip()
    metainfo = open(os.path.join(root, "usr/share/metainfo/net.velkora.porcamo.metainfo.xml"), encoding="utf-8").read()
    need('<release version="%s"' % version in metainfo, "the AppStream release is not the package's %s" % version)
    need("<control>keyboard</control>" in metainfo, "AppStream does not say the game is played by keyboard")
    with gzip.open(os.path.join(root, "usr/share/man/man6/porcamo.6.gz"), "rt", encoding="utf-8") as f:
        man = f.read()
    need('"porcamo %s"' % version in man.splitlines()[0], "the man page is not of %s: %s" % (version, man[:80]))
    need(".SH KEYS" in man and "Escape" in man and "Tab" in man, "the man page does not name the keys")
    # The label font ships as the baked subset the game is tested with (not a link to the system's font), under
    # a name that says it is TrueType, the path the game loads a link to it beside it; its licence beside it.
    font = os.path.join(root, "usr/share/porcamo/Font")
    need(os.path.isfile(os.path.join(font, "nikumaru.ttf")) and not os.path.islink(os.path.join(font, "nikumaru.ttf")),
         "the label font is not shipped as a file")
    need(os.readlink(os.path.join(font, "nikumaru.otf")) == "nikumaru.ttf",
         "the game's font path is not a link to the font beside it")
    need(os.path.isfile(os.path.join(font, "LICENSE-migmix.txt")), "the font's licence is not beside it")
    return desktop


def check_options(launcher, version):
    r = run([launcher, "--version"])
    need(r.returncode == 0 and r.stdout == "porcamo %s\n" % version,
         "--version: %d %r, the package is %s" % (r.returncode, r.stdout, version))
    r = run([launcher, "--help"])
    need(r.returncode == 0 and "--datadir" in r.stdout and "Esc" in r.stdout and "Tab" in r.stdout,
         "--help (with the keys): %d %r" % (r.returncode, r.stdout))
    r = run([launcher, "--fly"], env={k: v for k, v in os.environ.items() if k != "PORCAMO_VERBOSE"})
    need(r.returncode == 2 and '"--fly"' in r.stderr and not r.stdout, "a bad option: %d %r" % (r.returncode, r.stderr))
    need(not any(line[:2] in ("V/", "D/", "I/") for line in r.stderr.splitlines()),
         "debug or info lines before a bad option's error: %r" % r.stderr)


def exec_line(desktop):
    for line in open(desktop, encoding="utf-8"):
        if line.startswith("Exec="):
            # Field codes (%f, %U, ...) stand for files and addresses; the game is started without any.
            return [w for w in shlex.split(line[5:].strip()) if not w.startswith("%")]
    raise Failure("the menu entry has no Exec line")


def stand_in_opener(work):
    """A directory holding an xdg-open that only records its arguments, one call a line."""
    bindir = os.path.join(work, "stand-in")
    os.makedirs(bindir)
    calls = os.path.join(work, "xdg-open-calls")
    with open(os.path.join(bindir, "xdg-open"), "w") as f:
        f.write("#!/bin/sh\n{ printf '%%s' \"$#\"; for a; do printf '\\t%%s' \"$a\"; done; echo; } >> %s\n"
                % shlex.quote(calls))
    os.chmod(os.path.join(bindir, "xdg-open"), 0o755)
    return bindir, calls


def recorded(calls):
    return open(calls).read().splitlines() if os.path.exists(calls) else []


def wait_for_calls(calls, count, timeout=10):
    deadline = time.monotonic() + timeout
    while len(recorded(calls)) < count and time.monotonic() < deadline:
        time.sleep(0.1)
    return recorded(calls)


def headless(launcher, script, env):
    r = subprocess.run([launcher, "--headless", "--script", "-"], input=script, capture_output=True, text=True,
                       env=env, timeout=120)
    need(r.returncode == 0, "headless run failed: " + r.stderr[-2000:])
    import json
    return [json.loads(l) for l in r.stdout.splitlines() if l.startswith("{")]


class Window:
    """The game started in a window; closed as a window manager would when done."""

    def __init__(self, desktop_mod, cmd, env, log, state_path=None):
        self.mod = desktop_mod
        if state_path:
            cmd = cmd + ["--state", state_path]
        self.game = subprocess.Popen(cmd, env=env, stdout=log, stderr=log)
        self.desk = desktop_mod.Desktop(env["DISPLAY"], self.game, self.game.pid, state_path)

    def __enter__(self):
        self.desk.find_window()
        time.sleep(LOGO_SECONDS + 0.5)
        self.desk.size = self.desk.geometry()
        return self.desk

    def __exit__(self, *exc):
        if self.game.poll() is None and self.desk.window:
            self.mod.close_window(self.desk.display, self.desk.window)
            try:
                self.game.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
        if self.game.poll() is None:
            self.game.kill()
            self.game.wait()


def promotion_server(server_bin, banner_png, work, name, link):
    conf = os.path.join(work, name + ".conf")
    with open(conf, "w") as f:
        f.write("app_count = 3\nbanner_link = %s\nios_link = NON\nandroid_link = NON\n" % link)
    out = open(os.path.join(work, name + ".out"), "w+")
    proc = subprocess.Popen([server_bin, "--config", conf, "--banner", banner_png, "--port", "0"], stdout=out,
                            stderr=out)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        out.seek(0)
        text = out.read()
        if "promotion server at " in text:
            return proc, text.split("promotion server at ")[1].split()[0]
        time.sleep(0.05)
    proc.kill()
    proc.wait()
    raise Failure("the promotion server did not start")


def main_run(opts, work, log):
    sys.dont_write_bytecode = True
    sys.path.insert(0, opts.desktop_support)
    import screenshot_test as desktop_mod

    root = os.path.join(work, "root")
    install(opts.deb, root)
    desktop = check_files(opts.deb, root)
    launcher = os.path.join(root, "usr/games/porcamo")
    check_options(launcher, run(["dpkg-deb", "-f", opts.deb, "Version"]).stdout.strip())

    home, data = os.path.join(work, "home"), os.path.join(work, "xdg-data")
    os.makedirs(home)
    bindir, calls = stand_in_opener(work)
    base_env = {k: v for k, v in os.environ.items() if not k.startswith(("PORCAMO_", "XDG_"))}
    env = dict(base_env, HOME=home, XDG_DATA_HOME=data, SDL_AUDIODRIVER="dummy",
               PATH=os.pathsep.join([bindir, os.path.join(root, "usr/games"), os.environ.get("PATH", "")]))

    # What the player should see and what "more games" should ask for, from the installed game headless.
    title_png = os.path.join(work, "title-headless.png")
    script = "screen %d %d\ndatadir %s\nlaunch\nadvance %.1f\ncapture %s\ndump\n" % (
        *SCREEN, os.path.join(work, "layout"), LOGO_SECONDS, title_png)
    dumps = headless(launcher, script, env)
    title = dumps[0]["title"]
    visible = tuple(dumps[0]["visible"])
    more_games, toggle = tuple(title["osusume"]), tuple(title["toggle"])
    dumps = headless(launcher, script + "tap %.2f %.2f\nadvance 0.5\ndump\n" % more_games, env)
    store_page = [c["args"][0] for c in dumps[-1]["host"] if c["method"] == "onOpenURL"]
    need(len(store_page) == 1, "headless, more games asked for %s" % store_page)

    xvfb, display = desktop_mod.start_xvfb(log, "%dx%dx24" % (800, 1100))
    wm = subprocess.Popen(["openbox"], env=dict(env, DISPLAY=display), stdout=log, stderr=log)
    servers = []
    try:
        time.sleep(1.0)  # openbox takes over the screen
        need(wm.poll() is None, "openbox did not start")
        env["DISPLAY"] = display

        # The menu entry's command, found on PATH as the menu would find it.
        with Window(desktop_mod, exec_line(desktop), env, log) as desk:
            desk.visible = visible
            need(desk.size == SCREEN, "the window is %dx%d, want %dx%d" % (*desk.size, *SCREEN))
            # The menu entry's StartupWMClass is the window's class, as a desktop matches them (exactly).
            wm_class = desk.x("xprop", "-id", str(desk.window), "WM_CLASS").stdout
            startup = [l.split("=", 1)[1].strip() for l in open(desktop, encoding="utf-8")
                       if l.startswith("StartupWMClass=")]
            need(startup and '"%s"' % startup[0] in wm_class.split("=", 1)[-1],
                 "the window's class %r is not the menu entry's StartupWMClass %s" % (wm_class.strip(), startup))
            shot = desk.capture(os.path.join(work, "title-window.png"))
            gap = desktop_mod.difference(shot, title_png, 25)
            need(gap < 0.08, "the window does not show the title (RMSE %.3f against the headless title)" % gap)
            desk.click(toggle)  # sound off: a saved setting
            time.sleep(0.5)
            desk.click(more_games)
            got = wait_for_calls(calls, 1)
            need(got == ["1\t" + store_page[0]], "more games asked xdg-open for %s, want %r" % (got, store_page[0]))
        store = os.path.join(data, "porcamo", "store.sqlite")
        need(os.path.exists(store), "nothing saved under $XDG_DATA_HOME/porcamo")
        saved = headless(launcher, "datadir %s\nlaunch\ndump\n" % os.path.dirname(store), env)[0]["store"]
        need(any(v == 1 for k, v in saved.items() if "SOUND" in k.upper()), "the sound setting was not saved: %s"
             % saved)

        # A banner from the reference server opens its link; a hostile server's links reach nobody.
        cases = [("ok", "https://ok.example/promo", True), ("javascript", "javascript:alert(1)", False),
                 ("dash", "http://-h", False)]
        for name, link, opens in cases:
            proc, base = promotion_server(opts.promoserver, opts.banner, work, name, link)
            servers.append(proc)
            if opens:
                banner = headless(launcher, "screen %d %d\ndatadir %s\nserver %s\nlaunch\nadvance %.1f\nwait 5\n"
                                  "advance 0.5\ndump\n" % (*SCREEN, os.path.join(work, "b"), base, LOGO_SECONDS),
                                  env)[0]
                boxes = [n["box"] for n in banner["nodes"] if n.get("image") == "promotion:title-banner"]
                need(boxes, "headless, the reference server's banner is not shown")
                need(abs(boxes[0][0] + boxes[0][2] / 2 - BANNER[0]) < 1 and
                     abs(boxes[0][1] + boxes[0][3] / 2 - BANNER[1]) < 1, "the banner moved: %s" % boxes[0])
            before = len(recorded(calls))
            state = os.path.join(work, name + ".state.json")
            with Window(desktop_mod, [launcher, "--server", base], env, log, state) as desk:
                desk.visible = visible
                if opens:
                    desk.wait("the banner in the window", lambda s: s.get("title", {}).get("bannerShown"))
                else:
                    time.sleep(2.0)  # the banner's two requests, on a loaded machine: nothing may show
                    need(not desk.state().get("title", {}).get("bannerShown"), "%s server: a banner is shown" % name)
                desk.click(BANNER)
                time.sleep(1.0)
                desk.click(more_games)  # a marker: once it is recorded, the banner's turn is over
                got = wait_for_calls(calls, before + 1 + (1 if opens else 0))[before:]
            want = (["1\t" + link] if opens else []) + ["1\t" + store_page[0]]
            need(got == want, "%s server: xdg-open was asked for %s, want %s" % (name, got, want))
            proc.terminate()
            proc.wait(timeout=10)
    finally:
        for proc in servers:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        wm.terminate()
        wm.wait(timeout=10)
        xvfb.terminate()
        xvfb.wait(timeout=10)

    remove(root)
    need(os.path.exists(store), "removing the package removed the player's saves")
    print("installed, title drawn (RMSE %.3f), saved, more games opened,"
          " removed with the saves kept" % gap)


class Failure(Exception):
    pass


def need(condition, message):
    if not condition:
        raise Failure(message)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--deb", required=True, help="the built porcamo_<version>_<arch>.deb")
    ap.add_argument("--promoserver", required=True, help="the reference promotion server's program")
    ap.add_argument("--banner", required=True, help="the banner picture it serves")
    ap.add_argument("--desktop-support", required=True, help="the folder of the window tests' helpers")
    opts = ap.parse_args()
    for needed in ("Xvfb", "openbox", "xdotool", "xwininfo", "import", "lintian", "desktop-file-validate",
                   "appstreamcli", "dpkg"):
        if not shutil.which(needed):
            print("skipped: %s is not installed (./setup installs it)" % needed)
            return SKIP
    opts.deb = os.path.abspath(glob.glob(opts.deb)[0]) if glob.glob(opts.deb) else opts.deb
    with tempfile.TemporaryDirectory(prefix="porcamo-package-") as work, \
            open(os.path.join(work, "log.txt"), "w+") as log:
        try:
            main_run(opts, work, log)
        except Failure as failure:
            log.seek(0)
            print("FAILED: %s\n--- log ---\n%s" % (failure, log.read()[-4000:]))
            return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
