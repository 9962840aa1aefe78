#!/usr/bin/env python3
"""The asset tree's load order against what the game reads: played by the headless driver from launch through
the logo to the title at rest, in ja, en and zh, with the sound on and off, the game reads nothing outside the
logo's and the title's groups of its language, the music and the how-to-play pages (the title reads the first
page's size only, which a page has from the load order), and every file of the logo's and the title's groups is
read by some such start (none is fetched early for nothing). The order names every file of the tree, each once
outside the languages' groups.

Usage: load_order_test.py --game PORCAMO_NATIVE --assets ASSET_DIR
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

LANGUAGES = ("ja", "en", "zh")
MUSIC = "music"


def reads(game, assets, language, sound_off):
    """Every asset path the game reads from launch until the title has been at rest a while."""
    with tempfile.TemporaryDirectory(prefix="porcamo-order-") as data:
        script = ("language %s\ndatadir %s\nset SOUNDFLG %d\nlaunch\nadvance 0.5\ndump\nadvance 6\ndump\n"
                  % (language, data, 1 if sound_off else 0))
        proc = subprocess.run([game, "--assets", assets, "--headless", "--script", "-"], input=script, text=True,
                              capture_output=True, timeout=120)
    if proc.returncode != 0:
        raise SystemExit("load_order_test: the %s start failed (%d): %s" % (language, proc.returncode,
                                                                          proc.stderr.strip()[-2000:]))
    dumps = [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
    if not dumps or dumps[-1]["scene"] != "TitleScene":
        raise SystemExit("load_order_test: the %s start did not reach the title" % language)
    return set().union(*(d["assets"] for d in dumps))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--game", required=True)
    ap.add_argument("--assets", required=True)
    args = ap.parse_args()
    with open(os.path.join(args.assets, "load-order.json"), encoding="utf-8") as f:
        groups = {g["name"]: {e["path"] for e in g["files"]} for g in json.load(f)["groups"]}
    problems = []

    on_disk = set()
    for root, _, files in os.walk(args.assets):
        on_disk.update(os.path.relpath(os.path.join(root, n), args.assets).replace(os.sep, "/") for n in files)
    on_disk.discard("load-order.json")
    listed = set().union(*groups.values())
    if listed != on_disk:
        problems.append("the order and the tree differ: %s" % sorted(listed ^ on_disk))
    shared = [name for name in groups if not any(name.endswith("-" + lang) for lang in LANGUAGES)]
    for i, a in enumerate(shared):
        for b in shared[i + 1:] + ["title-" + lang for lang in LANGUAGES]:
            if groups[a] & groups[b]:
                problems.append("%s and %s both hold %s" % (a, b, sorted(groups[a] & groups[b])))

    read_by_some = set()
    for lang in LANGUAGES:
        early = groups["first"] | groups["title"] | groups["title-" + lang] | groups[MUSIC] | groups["help-" + lang]
        read_in_language = set()
        for sound_off in (False, True):
            read = reads(args.game, args.assets, lang, sound_off)
            read_in_language |= read
            late = sorted(read - early)
            if late:
                problems.append("%s, sound %s: read before the title is at rest but fetched later: %s"
                                % (lang, "off" if sound_off else "on", late))
        unread = sorted(groups["title-" + lang] - read_in_language)
        if unread:
            problems.append("title-%s holds what a %s start never reads: %s" % (lang, lang, unread))
        read_by_some |= read_in_language
    unread = sorted((groups["first"] | groups["title"]) - read_by_some)
    if unread:
        problems.append("the logo's or the title's group holds what no start reads: %s" % unread)
    music_unread = sorted(groups[MUSIC] - read_by_some)
    print("load_order_test: music fetched after the first frame, of which the title reads %s"
          % sorted(groups[MUSIC] & read_by_some))
    print("load_order_test: music for later scenes: %s" % music_unread)

    for p in problems:
        print("load_order_test: " + p)
    print("load_order_test: %d problems" % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
