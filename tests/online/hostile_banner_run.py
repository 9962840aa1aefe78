#!/usr/bin/env python3
"""The installed game's headless driver against the reference promotion server on loopback, serving hostile
banner pictures: each run answers its requests (the driver's "wait" holds), shows no banner, stays within
100 MiB of peak memory over a run with the honest banner and under a second of CPU, and quits at once.

Usage: hostile_banner_run.py --game PORCAMO --promoserver PORCAMO_PROMOSERVER --banner HONEST_PNG
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz"))
import make_picture_seeds as pictures  # noqa: E402

SCRIPT = "level 1\nlaunch\nwait 30\nadvance 0.5\nwait 30\ndump\nquit\n"
LIMIT_SECONDS = 60  # far beyond a sound run; the old decode of a scan bomb held quitting for minutes


def start_server(server_bin, picture, work, name):
    conf = os.path.join(work, name + ".conf")
    with open(conf, "w") as f:
        f.write("app_count = 1\nbanner_link = https://porcamo.test/banner\nios_link = NON\nandroid_link = NON\n")
    out = open(os.path.join(work, name + ".out"), "w+")
    proc = subprocess.Popen([server_bin, "--config", conf, "--banner", picture, "--port", "0"], stdout=out,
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
    raise AssertionError("the promotion server did not start")


def run_game(game, base, work, name):
    """Runs the script; returns (status, the last dump, peak RSS in KiB, CPU seconds)."""
    script = os.path.join(work, name + ".script")
    with open(script, "w") as f:
        f.write(SCRIPT)
    out_path = os.path.join(work, name + ".stdout")
    with open(out_path, "w") as out, open(os.path.join(work, name + ".stderr"), "w") as err:
        proc = subprocess.Popen([game, "--server", base, "--datadir", os.path.join(work, name + "-data"),
                                 "--headless", "--script", script], stdout=out, stderr=err)
        killer = threading.Timer(LIMIT_SECONDS, proc.kill)
        killer.start()
        _, status, usage = os.wait4(proc.pid, 0)
        killer.cancel()
        proc.returncode = os.waitstatus_to_exitcode(status)
    with open(out_path) as f:
        dumps = [json.loads(line) for line in f if line.startswith("{")]
    return proc.returncode, dumps[-1] if dumps else None, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def banner_box(dump):
    boxes = [n["box"] for n in dump["nodes"] if n.get("tag") == 9999]
    return boxes[0] if boxes else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    parser.add_argument("--promoserver", required=True)
    parser.add_argument("--banner", required=True)
    args = parser.parse_args()
    cases = [
        ("honest", None),
        ("hidden_frame", pictures.hidden_frame()),
        ("scan_bomb_64_KiB", pictures.scan_bomb(64 << 10, 4096, 4096)),
        ("scan_bomb_8_MiB", pictures.scan_bomb(8 << 20, 4096, 4096)),
        ("scan_bomb_8_MiB_banner_sized", pictures.scan_bomb(8 << 20, 960, 240)),
        ("png_4096_square", pictures.flat_png(4096, 4096)),
    ]
    failures = []
    baseline = None
    with tempfile.TemporaryDirectory(prefix="porcamo-hostile-banner-") as work:
        for name, data in cases:
            path = args.banner
            if data is not None:
                path = os.path.join(work, name + ".picture")
                with open(path, "wb") as f:
                    f.write(data)
            server, base = start_server(args.promoserver, path, work, name)
            try:
                status, dump, peak_kib, cpu = run_game(args.game, base, work, name)
            finally:
                server.kill()
                server.wait()
            box = banner_box(dump) if dump else None
            print("%-30s status %d, peak %.1f MiB, CPU %.2f s, banner %s" % (name, status, peak_kib / 1024, cpu, box))
            if status != 0 or dump is None:
                failures.append("%s: the run ended with status %d (a wait failed, or it was killed)" % (name, status))
                continue
            if data is None:
                baseline = peak_kib
                if box is None or box[2] > 480.01 or box[3] > 110.01:
                    failures.append("honest: the banner is %s, not in its box" % box)
                continue
            if box is not None:
                failures.append("%s: a banner was placed" % name)
            if baseline is not None and peak_kib - baseline > 100 * 1024:
                failures.append("%s: peak %.1f MiB over the honest run's" % (name, (peak_kib - baseline) / 1024))
            if cpu > 1.0:
                failures.append("%s: %.2f s of CPU" % (name, cpu))
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
