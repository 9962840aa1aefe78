#!/usr/bin/env python3
"""The page as an app on a real static host: the web build's page folder served by Debian's nginx with the site
file the build wrote (host/nginx.conf, listening on loopback here), loaded in chromium as a phone.

Checks that the host compresses the code and the asset packs, caches nothing unhashed without asking again and
the packs (named by their contents) for ever, and sends a
Content-Security-Policy the page runs under with no violation; the page's language, title and description,
and a viewport that leaves the browser's zoom alone (a pinch zooms a plain page with it, never the game's;
Chromium zooms no page of the phone's width on a double tap, so that is not checked); that Chromium finds
nothing missing to install it; that with the host stopped, a reload and a new tab open the title from the
service worker, which answers nothing outside the build, and level 1 won there keeps its stars across a
reload; and that a second build put on the host over the installed one reaches the player whole, once no tab
of the first is open, and never mixed with the first.

The site file is made here as the build makes it (web/host/make_nginx_conf.py), naming as the promotion server
the reference server's replies exported as static files (porcamo_promoserver --export), served by the same
nginx on another loopback port with the repo's sample site for them (web/host/nginx-promotion.conf): the page,
told of it by the host's config.json, keeps the app count and shows the banner those files give, as the
headless driver does when it asks the same files.

Usage: web_app_test.py --game build/porcamo_native --page build-web/page --promoserver build/porcamo_promoserver
       --banner build/promo-banner.png [--keep DIR]
"""
import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import urllib.request

from page_support import HERE, REPO, chromium, difference, finish, free_port, work_folder
from web_saves_test import reference as play_taps
from web_title_test import driver_title, region

BANNER_LINK = "https://porcamo.test/from-a-static-host"


def export_promotion(promoserver, banner, work, server):
    """The reference server's replies written as files for the static site at `server`; their folder."""
    conf = os.path.join(work, "promo.conf")
    with open(conf, "w") as f:
        f.write("app_count = 3\nbanner_link = %s\nios_link = NON\nandroid_link = NON\npublic_base = %s/\n" % (
            BANNER_LINK, server))
    folder = os.path.join(work, "promotion-files")
    subprocess.run([promoserver, "--config", conf, "--banner", banner, "--export", folder], check=True,
                   stdout=subprocess.DEVNULL)
    return folder


def promotion_site(folder, server):
    """The repo's sample site for the exported replies, on the loopback port `server` names."""
    with open(os.path.join(REPO, "web", "host", "nginx-promotion.conf")) as f:
        text = f.read()
    text = re.sub(r"^\s*listen \[::\]:80;\n", "", text, flags=re.M)
    text = re.sub(r"listen 80;", "listen %s;" % server.split("//")[1], text)
    return re.sub(r"root [^;]+;", "root %s;" % os.path.abspath(folder), text)


def start_nginx(page, work, promotion_server, port=None, promotion_files=None):
    """nginx in the foreground as one process (no workers changing user), the site on a loopback port (and the
    promotion server's exported replies on theirs)."""
    port = port or free_port()
    site = os.path.join(work, "site.conf.in")
    host = os.path.join(REPO, "web", "host")
    subprocess.run([sys.executable, os.path.join(host, "make_nginx_conf.py"), "--page", os.path.join(page, "index.html"),
                    "--template", os.path.join(host, "nginx.conf.in"), "--out", site, "--server", promotion_server],
                   check=True)
    with open(site) as f:
        text = f.read()
    text = re.sub(r"^\s*listen \[::\]:80;\n", "", text, flags=re.M)
    text = re.sub(r"listen 80;", "listen 127.0.0.1:%d;" % port, text)
    text = re.sub(r"root [^;]+;", "root %s;" % os.path.abspath(page), text)
    if promotion_files:
        text += "\n" + promotion_site(promotion_files, promotion_server)
    with open(os.path.join(work, "site.conf"), "w") as f:
        f.write(text)
    temp = os.path.join(work, "nginx-temp")
    os.makedirs(temp, exist_ok=True)
    with open(os.path.join(work, "nginx.conf"), "w") as f:
        f.write("daemon off;\nmaster_process off;\npid %s/nginx.pid;\nerror_log %s/error.log;\nevents {}\n"
                "http {\n  include /etc/nginx/mime.types;\n  access_log off;\n" % (work, work) +
                "".join("  %s_temp_path %s/%s;\n" % (k, temp, k) for k in
                        ("client_body", "proxy", "fastcgi", "uwsgi", "scgi")) +
                "  include %s/site.conf;\n}\n" % work)
    nginx = shutil.which("nginx") or "/usr/sbin/nginx"
    if not os.path.exists(nginx):
        sys.exit("web_app_test: nginx not found: run ./setup (nginx-light)")
    proc = subprocess.Popen([nginx, "-p", work, "-c", os.path.join(work, "nginx.conf"), "-e",
                             os.path.join(work, "error.log")])
    for _ in range(100):
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.2).close()
            return proc, "http://127.0.0.1:%d/" % port
        except OSError:
            if proc.poll() is not None:
                break
            time.sleep(0.05)
    proc.kill()
    with open(os.path.join(work, "error.log")) as f:
        sys.exit("web_app_test: nginx did not start: " + f.read())


def second_build(page, work):
    """A copy of the page whose index.html and loader both say "B", its service worker made for it."""
    copy = os.path.join(work, "build-b")
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(page, copy, ignore=shutil.ignore_patterns("service_worker.js"))
    for name, old, new in (("index.html", "<head>\n", '<head>\n<meta name="test-build" content="B">\n'),
                           ("asset_loader.js", "", "")):
        path = os.path.join(copy, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        text = text.replace(old, new, 1) if old else text + '\nwindow.testBuild = "B";\n'
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    subprocess.run([sys.executable, os.path.join(REPO, "web", "service_worker_make.py"), "--page", copy, "--template",
                    os.path.join(REPO, "web", "service_worker.js")], check=True, stdout=subprocess.DEVNULL)
    return copy


def run_browser(plan, work, name):
    path = os.path.join(work, "plan-%s.json" % name)
    with open(path, "w") as f:
        json.dump(plan, f)
    env = dict(os.environ, NODE_PATH=os.path.join(HERE, "node_modules"))
    out = subprocess.run(["node", os.path.join(HERE, "web_app_check.mjs"), path], capture_output=True, text=True,
                         env=env, timeout=300)
    if out.returncode != 0:
        finish(["the browser's run failed: " + out.stderr[-2000:]])
    return json.loads(out.stdout.strip().splitlines()[-1])


def check_switch(report):
    failures = []
    if report.get("failure"):
        failures.append("new build: the run stopped: " + report["failure"])
    failures += ["new build: page error: " + e for e in report["errors"]]
    failures += ["new build: Content-Security-Policy violation: " + v for v in report["violations"]]
    s = report.get("switch", {})
    for step, want in (("open", "AA"), ("reload", "AA"), ("next", "BB")):
        if s.get(step) != want:
            failures.append("new build: the %s tab's page and loader are builds %s (want %s)" % (step, s.get(step), want))
    if len(s.get("caches", [])) != 1:
        failures.append("new build: the worker's caches after the switch: %s (want the new build's alone)" % s.get("caches"))
    return failures


def check(report):
    failures = []
    if report.get("failure"):
        failures.append("the run stopped: " + report["failure"])
    failures += ["page error: " + e for e in report["errors"]]
    failures += ["Content-Security-Policy violation: " + v for v in report["violations"]]
    first = report["headers"].get("first", {})
    first["service_worker.js"] = report["worker_headers"]
    for name in ("porcamo.wasm", "porcamo.js", "index.html", "service_worker.js"):
        h = first.get(name)
        if not h:
            failures.append("%s was not fetched from the host" % name)
            continue
        if h.get("content-encoding") != "gzip":
            failures.append("%s came without gzip (%s)" % (name, h.get("content-encoding")))
        if h.get("cache-control") != "no-cache":
            failures.append("%s: Cache-Control %r, want no-cache (no hash in its name)" % (name, h.get("cache-control")))
        if "'wasm-unsafe-eval'" not in h.get("content-security-policy", ""):
            failures.append("%s came without the page's Content-Security-Policy" % name)
    # The packs are named by their contents: kept for ever, and compressed (they hold the font).
    pack = first.get("a pack", {})
    if "immutable" not in pack.get("cache-control", "") or pack.get("content-encoding") != "gzip":
        failures.append("an asset pack came as %s, want gzip and kept for ever" % {
            h: pack.get(h) for h in ("content-encoding", "cache-control")})
    marks = report.get("marks", {})
    if marks.get("lang") != "en" or marks.get("title") != "Porcamo — free the cats" or not marks.get("description"):
        failures.append("the page's marks: %s" % marks)
    if "user-scalable" in marks.get("viewport", "") or "maximum-scale" in marks.get("viewport", ""):
        failures.append("the viewport still forbids the browser's zoom: %s" % marks.get("viewport"))
    zoom = report.get("zoom", {})
    if zoom.get("page") != 1:
        failures.append("a pinch zoomed the page to %s" % zoom.get("page"))
    if not zoom.get("plain", 0) > 1:
        failures.append("the same pinch did not zoom a plain page with the page's viewport (%s): the check "
                        "proves nothing" % zoom.get("plain"))
    if report.get("installability") != []:
        failures.append("Chromium's installability errors: %s" % report.get("installability"))
    caches = report.get("caches", {})
    if len(caches) != 1 or not list(caches.values())[0]:
        failures.append("the worker's caches: %s (want one build's)" % caches)
    for step in ("offlineReload", "offlineNewTab"):
        if not report.get(step):
            failures.append("with the host stopped, %s did not show the title" % step)
    if report.get("unlistedOffline") and report["unlistedOffline"] != "network error":
        failures.append("the worker answered a file outside the build: %s" % report["unlistedOffline"])
    for name, h in report["headers"].get("offline-tab", {}).items():
        if not h.get("fromServiceWorker"):
            failures.append("offline, %s did not come from the service worker" % name)
    return failures


def configured_page(page, work, server):
    """The page folder as a host puts it up, its config.json naming the promotion server."""
    copy = os.path.join(work, "build-a")
    shutil.rmtree(copy, ignore_errors=True)  # a kept folder's earlier run
    shutil.copytree(page, copy)
    with open(os.path.join(copy, "config.json"), "w") as f:
        json.dump({"server": server}, f)
    return copy


def check_promotion(report, refs, crop):
    """The page's title with the static files' replies in: the app count they give kept (the first one seen
    raises no badge), and the banner as the driver shows it from the same files, not the plain title."""
    failures = []
    if report.get("appCount") != 3:
        failures.append("static promotion files: the page kept the app count %s (want the files' 3)" %
                        report.get("appCount"))
    shot = report.get("shots", {}).get("online")
    if not shot:
        return failures + ["the title with the promotion replies was never shown"]
    near, far = (difference(shot, refs[ref], crop=crop, blur=True) for ref in ("served", "banner-less"))
    print("static promotion files: app count %s; the banner %.4f to the driver's, %.4f to the plain title" % (
        report.get("appCount"), near, far))
    if not 2 * near < far:
        failures.append("static promotion files: the page's banner is not clearly the driver's (%.4f, plain %.4f)" % (
            near, far))
    return failures


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True)
    ap.add_argument("--page", required=True)
    ap.add_argument("--promoserver", required=True)
    ap.add_argument("--banner", required=True)
    ap.add_argument("--keep")
    args = ap.parse_args()
    browser = chromium("web_app_test")
    with work_folder(args.keep, "web-app-") as work:
        # The promotion server's replies as static files on their own loopback port of the same nginx: stopped
        # with the host, so offline the page meets neither.
        promotion_server = "http://127.0.0.1:%d" % free_port()
        promotion_files = export_promotion(args.promoserver, args.banner, work, promotion_server)
        page = configured_page(args.page, work, promotion_server)
        taps = play_taps(args.game, work)
        title, plain = driver_title(args.game, work, "plain")
        nginx, url = start_nginx(page, work, promotion_server, promotion_files=promotion_files)
        try:
            # The driver asks the same files, over libcurl.
            served_title, served = driver_title(args.game, work, "served", "server %s\nset APPCNT 1\n" %
                                                promotion_server)
            banner = [n["box"] for n in served_title["nodes"] if n.get("tag") == 999 and n.get("visible", True)]
            assert banner and served_title["title"]["newReleaseShown"], "the driver shows no banner or badge from the files"
            visible = tuple(title["visible"])
            crop = region(banner[0], visible)
            # The worker's own script, as the browser asks for it (it is no page's response).
            request = urllib.request.Request(url + "service_worker.js", headers={"Accept-Encoding": "gzip",
                                                                                 "Service-Worker": "script"})
            with urllib.request.urlopen(request, timeout=10) as reply:
                worker_headers = {k.lower(): v for k, v in reply.headers.items()}
            plan = {"url": url, "chromium": browser, "profile": os.path.join(work, "profile"), "hostPid": nginx.pid,
                    "promotionServer": promotion_server, "taps": taps, "work": work}
            report = run_browser(plan, work, "first")
            report["worker_headers"] = worker_headers
        finally:
            if nginx.poll() is None:
                nginx.terminate()
            nginx.wait()
        # The same origin (so the same installed worker), now serving a second build.
        port = int(url.rstrip("/").rsplit(":", 1)[1])
        nginx, _ = start_nginx(second_build(page, work), work, promotion_server, port)
        try:
            switch = run_browser({**plan, "phase": "switch"}, work, "switch")
        finally:
            nginx.terminate()
            nginx.wait()
        print("host: %s" % {k: {h: v.get(h) for h in ("content-encoding", "cache-control")}
                            for k, v in report["headers"].get("first", {}).items()})
        print("marks: %s; installability errors: %s; caches: %s; a pinch zooms the page to %s, a plain page to %s" % (
            report.get("marks"), report.get("installability"), report.get("caches"), report.get("zoom", {}).get("page"),
            report.get("zoom", {}).get("plain")))
        print("offline: reload %s, new tab %s, a file outside the build: %s; level 1 won offline: stars %s, "
              "after a reload %s" % (report.get("offlineReload"), report.get("offlineNewTab"),
                                     report.get("unlistedOffline"), report.get("offlineStars"),
                                     report.get("offlineStarsReloaded")))
        print("a new build over the installed one: %s" % switch.get("switch"))
        failures = check(report) + check_switch(switch)
        failures += check_promotion(report, {"banner-less": plain, "served": served}, crop)
        stars = report.get("offlineStars")
        if not stars or report.get("offlineStarsReloaded") != stars:
            failures.append("level 1 won offline: stars %s, after a reload %s" % (stars, report.get("offlineStarsReloaded")))
        finish(failures)


if __name__ == "__main__":
    main()
