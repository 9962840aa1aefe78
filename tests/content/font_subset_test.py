#!/usr/bin/env python3
"""The baked label font draws what the whole font draws: the same screens, played by the headless driver on the
baked asset tree and on a twin of it whose font is the whole source font, come out pixel for pixel alike (the
title and level selection in ja, en and zh, the rules overlay's page count, the board's counters, the clear
panel), and no label logs a character without a glyph.

Usage: font_subset_test.py --game PORCAMO_NATIVE --assets ASSET_DIR --full-font FONT
"""
import argparse
import os
import subprocess
import sys
import tempfile

# A winning line for level 1 (design points of the cells tapped), the clear panel shown 9 s after it.
LEVEL1_WON = ("level 1\nlaunch\nadvance 0.5\ntap 56 361\nadvance 3.5\ntap 286 407\nadvance 3.5\n"
              "tap 194 361\nadvance 3.5\ntap 102 131\nadvance 9\n")

# (name, language, stored keys, script after them: each `capture {name}` names a picture).
SCREENS = [
    *[("menus-" + lang, lang, {"UDSTAR001": 3, "SOPEN002": 1, "UDSTAR002": 2},
       "launch\nadvance 2.5\ncapture {title}\ntap 240 135\nadvance 1.0\ncapture {select}\n")
      for lang in ("ja", "en", "zh")],
    ("rules", "en", {}, "level 1\nlaunch\nadvance 1.0\ncapture {rules}\n"),
    ("board", "en", {"UDHOWTOPLAY": 1},
     "level 12\nlaunch\nadvance 1.0\ncapture {board}\n"),
    ("clear", "en", {"UDHOWTOPLAY": 1}, LEVEL1_WON + "capture {clear}\n"),
]


def twin_tree(assets, full_font, into):
    """A tree like `assets` (linked, not copied) whose Font/nikumaru.otf is the whole font."""
    for name in os.listdir(assets):
        if name != "Font":
            os.symlink(os.path.join(assets, name), os.path.join(into, name))
    os.makedirs(os.path.join(into, "Font"))
    os.symlink(full_font, os.path.join(into, "Font", "nikumaru.otf"))


def play(game, assets, screen, out_dir):
    """Runs one screen's script on a fresh data directory; returns {picture name: path} and the log."""
    name, lang, stored, script = screen
    pictures = {}

    class Names(dict):
        def __missing__(self, key):
            pictures[key] = os.path.join(out_dir, "%s-%s.png" % (name, key))
            return pictures[key]

    data = tempfile.mkdtemp(dir=out_dir, prefix="data-")
    head = "language %s\ndatadir %s\n" % (lang, data) + "".join("set %s %d\n" % kv for kv in stored.items())
    proc = subprocess.run([game, "--assets", assets, "--headless", "--script", "-"],
                          input=head + script.format_map(Names()), text=True, capture_output=True, timeout=120)
    if proc.returncode != 0:
        raise SystemExit("font_subset_test: %s on %s failed (%d): %s" % (name, assets, proc.returncode,
                                                                         proc.stderr.strip()[-2000:]))
    return pictures, proc.stderr


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    ap.add_argument("--full-font", required=True)
    args = ap.parse_args()
    problems = []
    with tempfile.TemporaryDirectory(prefix="porcamo-font-") as tmp:
        twin = os.path.join(tmp, "whole-font-tree")
        os.makedirs(twin)
        twin_tree(os.path.abspath(args.assets), os.path.abspath(args.full_font), twin)
        for screen in SCREENS:
            baked_dir = tempfile.mkdtemp(dir=tmp, prefix="baked-")
            whole_dir = tempfile.mkdtemp(dir=tmp, prefix="whole-")
            baked, log = play(args.game, args.assets, screen, baked_dir)
            whole, _ = play(args.game, twin, screen, whole_dir)
            problems += ["%s: %s" % (screen[0], line) for line in log.splitlines() if "has no glyph" in line]
            for key, path in baked.items():
                with open(path, "rb") as a, open(whole[key], "rb") as b:
                    alike = a.read() == b.read()
                if not alike:
                    problems.append("%s: the %s screen differs from the whole font's" % (screen[0], key))
                print("font_subset_test: %s %s (%s) %s" % (screen[0], key, screen[1], "alike" if alike else "DIFFERS"))
    for p in problems:
        print("font_subset_test: " + p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
