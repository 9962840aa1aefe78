#!/usr/bin/env python3
"""Checks the baked armature files of an asset tree: each parses as our armature format, references only
pictures that exist, and has every armature and movement the game plays, with the timing and size it needs.

Usage: check_armatures.py ASSET_DIR   (prints one line per problem; exit status 1 when there is any)"""
import glob
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import armature as arm  # noqa: E402

FPS = 60.0


def piece(k):
    # A piece plays its idle on the board, spins while it flies and squashes when it lands.
    return {'armature': f'sushi{k}', 'box': (44, 44),
            'movements': {f'Normal{k}': {'loop': True}, f'sushi{k}': {'loop': True},
                          'Bound': {'loop': False, 'max_s': 0.25}}}


# What the game loads and plays: file -> armature, its bind-pose box, movements with their needs.
GAME = {f'back/Animation/sushi{k}/sushi{k}.ExportJson': piece(k) for k in range(5)}
GAME.update({
    'back/Animation/Nekodassyutu/Nekodassyutu.ExportJson': {
        'armature': 'Nekodassyutu', 'box': (44, 44),
        'movements': {'Normal': {'loop': True}, 'Mogu': {'loop': True},
                      'Gokun': {'loop': False, 'max_s': 0.46},  # "Normal" replaces it 0.46 s after it starts
                      'Aruku': {'loop': True},
                      'Nun': {'loop': False, 'max_s': 0.25},  # "Nunnormal" replaces it after 0.25 s
                      'Nunnormal': {'loop': True}}},
    'back/Animation/Oya/Oya.ExportJson': {
        'armature': 'Oya', 'box_range': ((80, 80), (100, 100)), 'movements': {'Oya': {'loop': True}}},
    # The logo scene leaves on the logo's first movement event: it must play once and raise no frame event.
    'Rogo/Rogo.ExportJson': {
        'armature': 'Rogo', 'box_range': ((100, 80), (320, 320)),
        'movements': {'Rogo': {'loop': False, 'max_s': 3.0, 'no_events': True}}},
})
for colour, movement in (('Blue', 'Blue'), ('Green', 'Green'), ('Orenge', 'Orange'), ('Pink', 'Pink'),
                         ('Purple', 'Purple'), ('Yellow', 'Yellow')):
    GAME[f'Conplete/{colour}/{colour}.ExportJson'] = {
        'armature': colour, 'box_range': ((4, 4), (30, 30)), 'movements': {movement: {'loop': True}}}

POSE_RANGES = {'x': (-1e5, 1e5), 'y': (-1e5, 1e5), 'rotation': (-1e5, 1e5), 'scaleX': (-1e5, 1e5),
               'scaleY': (-1e5, 1e5), 'opacity': (0, 255)}


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool) and math.isfinite(v)


def check_format(rel, doc, asset_dir, problems):
    """The structure of docs/armature-format.md; returns the armatures that are sound enough to pose."""
    def bad(msg):
        problems.append(f'{rel}: {msg}')

    if doc.get('format') != 'porcamo-armature' or doc.get('version') != 1:
        bad('"format" must be "porcamo-armature", "version" 1')
    rate = doc.get('frameRate')
    if not is_number(rate) or not 0 < rate <= 240:
        bad(f'frameRate {rate!r} out of range (0 … 240]')
    good = []
    for ai, a in enumerate(doc.get('armatures') or []):
        where = f'armatures[{ai}] "{a.get("name")}"'
        ok = True
        names = {}
        for bi, b in enumerate(a.get('bones') or []):
            field = f'{where}.bones[{bi}]'
            name = b.get('name')
            if not isinstance(name, str) or not name or name in names:
                bad(f'{field}: bone name missing or repeated')
                ok = False
                continue
            if b.get('parent', '') not in ('', *names):
                bad(f'{field}: parent "{b.get("parent")}" is not an earlier bone')
                ok = False
            for f, (lo, hi) in POSE_RANGES.items():
                if f in b and f != 'opacity' and not (is_number(b[f]) and lo <= b[f] <= hi):
                    bad(f'{field}.{f}: {b[f]!r} is not a usable number')
                    ok = False
            for di, d in enumerate(b.get('displays', [])):
                path = os.path.normpath(os.path.join(os.path.dirname(rel), d)) if isinstance(d, str) else None
                if not path or path.startswith('..') or not os.path.isfile(os.path.join(asset_dir, path)):
                    bad(f'{field}.displays[{di}]: picture "{d}" not found')
                    ok = False
                    continue
                try:
                    arm.png_size(os.path.join(asset_dir, path))
                except ValueError as e:
                    bad(f'{field}.displays[{di}]: {e}')
                    ok = False
            names[name] = b
        for mi, m in enumerate(a.get('movements') or []):
            field = f'{where}.movements[{mi}] "{m.get("name")}"'
            duration = m.get('duration')
            if not isinstance(duration, int) or duration < 1:
                bad(f'{field}: duration {duration!r} must be a whole number of frames, at least 1')
                ok = False
                continue
            if not isinstance(m.get('loop'), bool) or not (isinstance(m.get('blend', 0), int) and m.get('blend', 0) >= 0):
                bad(f'{field}: "loop" must be a bool and "blend" a count of frames')
            for bone, keys in (m.get('bones') or {}).items():
                if bone not in names:
                    bad(f'{field}: keys for unknown bone "{bone}"')
                    ok = False
                    continue
                frames = [k.get('frame') for k in keys]
                if not keys or any(not isinstance(f, int) for f in frames) or frames != sorted(set(frames)) \
                        or frames[0] < 0 or frames[-1] > duration:
                    bad(f'{field}.bones.{bone}: frames {frames} must rise strictly within 0 … {duration}')
                    ok = False
                count = len(names[bone].get('displays', []))
                for k in keys:
                    d = k.get('display', 0)
                    if not isinstance(d, int) or not -1 <= d < max(1, count):
                        bad(f'{field}.bones.{bone} frame {k.get("frame")}: display {d!r} out of range')
                        ok = False
                    for f, (lo, hi) in POSE_RANGES.items():
                        if f in k and not (is_number(k[f]) and lo <= k[f] <= hi):
                            bad(f'{field}.bones.{bone} frame {k.get("frame")}: {f} {k[f]!r} out of range')
                            ok = False
            for e in m.get('events') or []:
                if not (isinstance(e.get('frame'), int) and 0 <= e['frame'] <= duration and isinstance(e.get('name'), str)):
                    bad(f'{field}: event {e} needs a frame within 0 … {duration} and a name')
        if ok:
            good.append(a)
    return good


def check_game_needs(rel, need, armatures, asset_dir, problems):
    def bad(msg):
        problems.append(f'{rel}: {msg}')

    a = next((x for x in armatures if x['name'] == need['armature']), None)
    if a is None:
        bad(f'no usable armature "{need["armature"]}"')
        return
    folder = os.path.join(asset_dir, os.path.dirname(rel))
    left, bottom, right, top = arm.bounds(arm.draw_list(a, arm.pose_at(a, None, 0), folder))
    w, h = right - left, top - bottom
    if 'box' in need:
        bw, bh = need['box']
        # the game centres the node on its cell: the box must be the cell's piece box, centred on the origin
        if abs(w - bw) > 0.01 or abs(h - bh) > 0.01 or abs(left + right) > 0.01 or abs(bottom + top) > 0.01:
            bad(f'bind-pose box {w:.2f} x {h:.2f} at ({left:.2f}, {bottom:.2f}) is not {bw} x {bh} centred')
    else:
        (lw, lh), (hw, hh) = need['box_range']
        if not (lw <= w <= hw and lh <= h <= hh):
            bad(f'bind-pose box {w:.2f} x {h:.2f} is outside {lw} x {lh} … {hw} x {hh}')
    movements = {m['name']: m for m in a.get('movements', [])}
    for name, want in need['movements'].items():
        m = movements.get(name)
        if m is None:
            bad(f'armature "{a["name"]}" has no movement "{name}"')
            continue
        if m['loop'] != want['loop']:
            bad(f'movement "{name}" must {"loop" if want["loop"] else "play once"}')
        if 'max_s' in want and m['duration'] / FPS > want['max_s'] + 1e-9:
            bad(f'movement "{name}" lasts {m["duration"] / FPS:.3f} s, more than {want["max_s"]} s')
        if want.get('no_events') and m.get('events'):
            bad(f'movement "{name}" must raise no frame events (the scene leaves on the first event)')


def check_tree(asset_dir):
    problems = []
    seen_names = {}
    docs = {}
    for path in sorted(glob.glob(os.path.join(asset_dir, '**', '*.ExportJson'), recursive=True)):
        rel = os.path.relpath(path, asset_dir).replace(os.sep, '/')
        try:
            with open(path, encoding='utf-8') as f:
                doc = json.load(f)
        except (OSError, ValueError) as e:
            problems.append(f'{rel}: does not parse: {e}')
            continue
        docs[rel] = check_format(rel, doc, asset_dir, problems)
        for a in doc.get('armatures') or []:
            if a.get('name') in seen_names:
                problems.append(f'{rel}: armature "{a["name"]}" is also defined in {seen_names[a["name"]]}')
            seen_names[a.get('name')] = rel
    for rel, need in GAME.items():
        if rel not in docs:
            problems.append(f'{rel}: missing')
        else:
            check_game_needs(rel, need, docs[rel], asset_dir, problems)
    return problems, len(docs)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems, count = check_tree(sys.argv[1])
    for p in problems:
        print('check_armatures: ' + p)
    print(f'check_armatures: {count} armature files, {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
