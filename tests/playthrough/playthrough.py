#!/usr/bin/env python3
"""Plays every journey of journeys.txt headless in every language, checks each `expect`, and fails on any
log line of a missing or unreadable asset. First proves that those lines are recognised, on an empty tree."""
import argparse
import concurrent.futures
import json
import os
import sys
import tempfile

sys.dont_write_bytecode = True  # the test must not write into the source tree
import game_driver  # noqa: E402

LANGUAGES = ("ja", "en", "zh")  # picture index 0, 1, 1; how-to-play index 0, 1, 2


def read_journeys(path):
    journeys, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            words = raw.split("#", 1)[0].split()
            if not words:
                continue
            if words[0] == "journey":
                current = (words[1], [])
                journeys.append(current)
            elif current is None:
                raise SystemExit("%s:%d: a command before the first journey" % (path, number))
            else:
                current[1].append((number, words))
    return journeys


def build_script(lines, language, datadir, out_prefix, centres):
    """The driver script of one run, and the expectations of its dumps in order (line number, checks)."""
    script = ["language " + language, "datadir " + datadir]
    expects = []
    for number, words in lines:
        if words[0] == "expect":
            script.append("dump")
            expects.append((number, [w.split("=", 1) for w in words[1:]]))
        elif words[0] == "tapcell":
            x, y = centres[(int(words[1]), int(words[2]))]
            script.append("tap %.2f %.2f" % (x, y))
        elif words[0] == "capture":
            script.append("capture " + out_prefix + words[1])
        else:
            script.append(" ".join(words))
    return "\n".join(script) + "\n", expects


def lookup(dump, path):
    value = dump
    for key in path.split("."):
        if isinstance(value, list) and key.isdigit() and int(key) < len(value):
            value = value[int(key)]  # a list is indexed by a number: select.levelOpen.8 is level 9's flag
            continue
        if not isinstance(value, dict) or key not in value:
            return None, False
        value = value[key]
    return value, True


def shown(dump, picture):
    vw, vh = dump["visible"]
    for node in dump["nodes"]:
        if picture not in (node.get("image"), node.get("armature")):
            continue
        left, bottom, w, h = node["box"]
        on_screen = left < vw and bottom < vh and left + w > 0 and bottom + h > 0
        if node.get("visible") and node.get("opacity", 255) > 0 and on_screen:
            return True
    return False


def check_dump(dump, checks):
    common = dump.get("common") or {}
    subst = {"{i}": str(common.get("imageLanguage")), "{h}": str(common.get("helpLanguage"))}
    failures = []
    for key, want in checks:
        for k, v in subst.items():
            want = want.replace(k, v)
        if key == "shown":
            if not shown(dump, want):
                failures.append("%s is not on screen" % want)
            continue
        value, found = lookup(dump, key)
        text = value if isinstance(value, str) else json.dumps(value)
        if not found or text != want:
            failures.append("%s is %s, want %s" % (key, text if found else "absent", want))
    return failures


def play(game, journeys_path, name, lines, language, work, out_dir, centres, args=()):
    datadir = tempfile.mkdtemp(prefix="data-", dir=work)
    script, expects = build_script(lines, language, datadir, os.path.join(out_dir, "%s-%s-" % (name, language)),
                                   centres)
    status, dumps, err = game_driver.run(game, script, args)
    where = "%s [%s]" % (name, language)
    problems = []
    if status != 0:
        problems.append("%s: the driver stopped with status %d: %s" % (where, status, err.strip()[-400:]))
    for i, (number, checks) in enumerate(expects):
        if i >= len(dumps):
            problems.append("%s:%d: no dump (the run ended early)" % (journeys_path, number))
            break
        problems += ["%s:%d %s: %s" % (journeys_path, number, where, f) for f in check_dump(dumps[i], checks)]
    return problems, err


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--game", required=True, help="the game's start (porcamo or porcamo_native)")
    ap.add_argument("--journeys", required=True)
    ap.add_argument("--out", required=True, help="where the captures go")
    opts = ap.parse_args()
    os.makedirs(opts.out, exist_ok=True)
    journeys = read_journeys(opts.journeys)
    centres, _ = game_driver.cell_centres(opts.game)

    with tempfile.TemporaryDirectory(prefix="porcamo-playthrough-") as work:
        # The detector must know each kind of line: on an empty asset tree every kind goes missing.
        empty = os.path.join(work, "no-assets")
        os.makedirs(empty)
        control = "level 1\nlaunch\nadvance 0.5\ncapture %s\n" % os.path.join(work, "control.png")
        status, _, err = game_driver.run(opts.game, control, ("--assets", empty))
        if status != 0:  # a missing asset must never stop the game
            print("the game failed (%d) on an empty asset tree:\n%s" % (status, err), file=sys.stderr)
            return 1
        seen = {kind for kind, _ in game_driver.missing_assets(err)}
        unseen = sorted(set(game_driver.MISSING_ASSET) - seen)
        if unseen:
            print("the missing-asset lines for %s are no longer recognised; stderr of the empty-tree run:\n%s"
                  % (", ".join(unseen), err), file=sys.stderr)
            return 1

        problems = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 2)) as pool:
            runs = [(name, lang, pool.submit(play, opts.game, opts.journeys, name, lines, lang, work, opts.out,
                                             centres))
                    for name, lines in journeys for lang in LANGUAGES]
            for name, lang, run in runs:
                found, err = run.result()
                problems += found
                problems += ["%s [%s]: missing %s: %s" % (name, lang, kind, line)
                             for kind, line in game_driver.missing_assets(err)]
    for p in problems:
        print(p, file=sys.stderr)
    print("%d journeys x %d languages: %s" % (len(journeys), len(LANGUAGES), "FAILED" if problems else "passed"))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
