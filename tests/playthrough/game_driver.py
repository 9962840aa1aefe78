"""Runs the game's headless driver on a script and reads back its dumps; finds the engine's missing-asset lines."""
import json
import re
import subprocess

# What the engine logs when a picture, a sound, the font or an armature cannot be loaded, by kind. The
# play-through proves these still match by running once on an empty asset tree.
MISSING_ASSET = {
    "picture": re.compile(r'cannot load picture "'),
    "sound": re.compile(r"cannot (load sound|play) "),
    "font": re.compile(r'cannot open font "'),
    "armature": re.compile(r'no registered armature named "|: cannot read the file|: not a usable asset path'
                           r'|has no movement "'),
}


def run(game, script, args=(), timeout=300):
    """Runs one headless script; returns (exit status, the dumps in order, standard error)."""
    proc = subprocess.run([game, *args, "--headless", "--script", "-"], input=script, text=True,
                          capture_output=True, timeout=timeout)
    dumps = [json.loads(line) for line in proc.stdout.splitlines() if line.startswith("{")]
    return proc.returncode, dumps, proc.stderr


def missing_assets(stderr):
    """The log lines that report a missing or unreadable asset, as (kind, line)."""
    found = []
    for line in stderr.splitlines():
        for kind, pattern in MISSING_ASSET.items():
            if pattern.search(line):
                found.append((kind, line))
                break
    return found


def cell_centres(game, screen=None):
    """Design point of the centre of every board cell on this screen, read from the piece nodes of level 1,
    whose board is full (a piece's tag is 100 + 10 x + y). Also returns the visible size."""
    script = ("screen %d %d\n" % screen if screen else "") + "level 1\nlaunch\nadvance 0.1\ndump\n"
    status, dumps, err = run(game, script)
    if status != 0 or not dumps:
        raise RuntimeError("the level 1 layout run failed (%d): %s" % (status, err.strip()))
    centres = {}
    for node in dumps[-1]["nodes"]:
        tag = node.get("tag", -1)
        if 100 <= tag < 190 and node["type"] == "armature":
            left, bottom, w, h = node["box"]
            centres[((tag - 100) // 10, (tag - 100) % 10)] = (left + w / 2, bottom + h / 2)
    if len(centres) != 81:
        raise RuntimeError("level 1 shows %d of the 81 cells; cannot place the board" % len(centres))
    return centres, tuple(dumps[-1]["visible"])


def node_centre(dump, image):
    """Centre of the first node showing this picture (or armature), or None."""
    for node in dump["nodes"]:
        if image in (node.get("image"), node.get("armature")):
            left, bottom, w, h = node["box"]
            return left + w / 2, bottom + h / 2
    return None
