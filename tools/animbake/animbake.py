#!/usr/bin/env python3
"""Bakes our animation descriptions (assets/animations/*.json) into armature files (".ExportJson", see
docs/armature-format.md) and their part pictures (SVG rasterised at content scale 2.0).

A description is a compact form of the armature format:
- "variants": optional list of {NAME: value}; the description is baked once per variant, with every "{NAME}"
  in its strings replaced (a string that is exactly "{NAME}" takes the value itself, so numbers stay numbers).
- "file": the armature file's path in the asset tree; "frameRate".
- "pictures": {picture name: {"svg": path relative to the description, "recolor": {"#from": "#to"}}};
  picture names are relative to the armature file's folder. An SVG's viewBox places the picture in the
  armature's frame (y down, origin at the armature origin); its width and height must equal the viewBox's.
- "armature": "name", "bounds" [w, h] (the bind-pose box must be exactly this, centred on the origin),
  "bones" and "movements".
- A bone: "name", "parent", "displays", optional "z", "rotation", "scaleX", "scaleY", and "at" [x, y] (its
  origin in armature units, y up); without "at" a bone sits at the centre of its first picture. "hidden": true
  hides the bone (display -1) in every movement that does not key its display itself.
- A movement: "name", "duration", "loop", "blend", "poseStep" (the pose shows on every Nth frame: idle loops
  that need not redraw at the full rate), "events", and "tracks": {"bone.property": [[frame, value,
  ease], ...]} where property is x, y, rotation, scaleX, scaleY, opacity or display, x and y are offsets from
  the bind position, and ease ("in", "out", "inout"; default linear) shapes the segment that ends at that key.
  The baker merges the tracks of a bone into keyframes that carry every keyed property, sampling eased
  segments every few frames.
Usage: animbake.py --src assets/animations --out <asset dir> [--cache DIR] [--jobs N] | --list
"""
import argparse
import copy
import glob
import hashlib
import json
import math
import os
import re
import shutil
import subprocess
import sys
import threading
import xml.etree.ElementTree as ET
from concurrent.futures import ThreadPoolExecutor

SCALE = 2.0  # content scale: pixels per design unit
EASE_STEP = 3  # frames between the samples of an eased segment
PROPS = ('x', 'y', 'rotation', 'scaleX', 'scaleY', 'opacity', 'display')
PLACEHOLDER = re.compile(r'\{([A-Za-z_][A-Za-z0-9_]*)\}')


class BakeError(Exception):
    pass


def substitute(node, values):
    if isinstance(node, str):
        whole = PLACEHOLDER.fullmatch(node)
        if whole:
            if whole.group(1) not in values:
                raise BakeError(f'no value for {node}')
            return values[whole.group(1)]

        def one(m):
            if m.group(1) not in values:
                raise BakeError(f'no value for {m.group(0)}')
            return str(values[m.group(1)])
        return PLACEHOLDER.sub(one, node)
    if isinstance(node, list):
        return [substitute(v, values) for v in node]
    if isinstance(node, dict):
        return {substitute(k, values): substitute(v, values) for k, v in node.items()}
    return node


def load_descriptions(src):
    """Every concrete description (variants expanded), each with the folder it came from."""
    out = []
    for path in sorted(glob.glob(os.path.join(src, '*.json'))):
        with open(path, encoding='utf-8') as f:
            try:
                doc = json.load(f)
            except json.JSONDecodeError as e:
                raise BakeError(f'{path}: {e}')
        variants = doc.pop('variants', [{}])
        for values in variants:
            try:
                concrete = substitute(copy.deepcopy(doc), values)
            except BakeError as e:
                raise BakeError(f'{path}: {e}')
            concrete['_source'] = path
            out.append(concrete)
    seen = {}
    for d in out:
        if d['file'] in seen:
            raise BakeError(f'{d["_source"]}: "{d["file"]}" is also made by {seen[d["file"]]}')
        seen[d['file']] = d['_source']
    return out


# --- pictures -------------------------------------------------------------------------------------

def svg_source(desc, picture):
    entry = desc['pictures'].get(picture)
    if entry is None:
        raise BakeError(f'{desc["_source"]}: picture "{picture}" is not in "pictures"')
    path = os.path.join(os.path.dirname(desc['_source']), entry['svg'])
    with open(path, encoding='utf-8') as f:
        text = f.read()
    for old, new in entry.get('recolor', {}).items():
        text = text.replace(old, new)
    return path, text


def svg_frame(path, text):
    """(centre x, centre y, width, height) of an SVG in its armature's frame, y down."""
    root = ET.fromstring(text)
    box = [float(v) for v in root.get('viewBox', '').replace(',', ' ').split()]
    if len(box) != 4:
        raise BakeError(f'{path}: needs a viewBox')
    w, h = float(root.get('width', 'nan')), float(root.get('height', 'nan'))
    if w != box[2] or h != box[3]:
        raise BakeError(f'{path}: width and height must equal the viewBox size ({box[2]} x {box[3]})')
    if (w * SCALE) % 1 or (h * SCALE) % 1:
        raise BakeError(f'{path}: size must be a whole number of pixels at scale {SCALE}')
    return box[0] + w / 2, box[1] + h / 2, w, h


def rasterise(rsvg, text, cache):
    data = text.encode('utf-8')
    key = hashlib.sha256(data + f'zoom={SCALE}'.encode()).hexdigest()
    cached = os.path.join(cache, key + '.png') if cache else None
    if cached and os.path.exists(cached):
        with open(cached, 'rb') as f:
            return f.read()
    proc = subprocess.run([rsvg, '--zoom', str(SCALE), '--format', 'png'], input=data, capture_output=True)
    if proc.returncode != 0:
        raise BakeError('rsvg-convert: ' + proc.stderr.decode(errors='replace').strip())
    if cached:
        tmp = f'{cached}.{threading.get_ident()}.tmp'  # two parts may share a picture and race here
        with open(tmp, 'wb') as f:
            f.write(proc.stdout)
        os.replace(tmp, cached)
    return proc.stdout


# --- bones and the bind pose ----------------------------------------------------------------------

def affine(x, y, rotation, sx, sy):
    """Local transform as (a, b, c, d, tx, ty): p' = (a px + c py + tx, b px + d py + ty); clockwise degrees."""
    r = math.radians(rotation)
    cs, sn = math.cos(r), math.sin(r)
    return (cs * sx, -sn * sx, sn * sy, cs * sy, x, y)


def concat(parent, local):
    a, b, c, d, tx, ty = parent
    la, lb, lc, ld, ltx, lty = local
    return (a * la + c * lb, b * la + d * lb, a * lc + c * ld, b * lc + d * ld,
            a * ltx + c * lty + tx, b * ltx + d * lty + ty)


def apply(m, x, y):
    a, b, c, d, tx, ty = m
    return a * x + c * y + tx, b * x + d * y + ty


def build_bones(desc, frames):
    """The bones in the armature format, with positions made relative to their parents."""
    arm = desc['armature']
    absolute, out = {}, []
    for bone in arm['bones']:
        name, parent = bone['name'], bone.get('parent', '')
        if name in absolute:
            raise BakeError(f'{desc["_source"]}: bone "{name}" twice')
        if parent and parent not in absolute:
            raise BakeError(f'{desc["_source"]}: bone "{name}": parent "{parent}" is not an earlier bone')
        displays = bone.get('displays', [])
        centres = {(frames[p][0], frames[p][1]) for p in displays}
        if len(centres) > 1 and 'at' not in bone:
            raise BakeError(f'{desc["_source"]}: bone "{name}": its pictures have different centres; give "at"')
        if 'at' in bone:
            at = tuple(bone['at'])
        elif displays:
            cx, cy = frames[displays[0]][:2]
            at = (cx, -cy)
        else:
            raise BakeError(f'{desc["_source"]}: bone "{name}" has no picture and no "at"')
        absolute[name] = at
        if parent:
            p = next(b for b in arm['bones'] if b['name'] == parent)
            if p.get('rotation', 0) or p.get('scaleX', 1) != 1 or p.get('scaleY', 1) != 1:
                raise BakeError(f'{desc["_source"]}: bone "{name}": a parent with a rotated or scaled bind pose'
                                ' needs explicit relative positions, which this baker does not take')
        px, py = absolute[parent] if parent else (0.0, 0.0)
        entry = {'name': name, 'parent': parent, 'x': round(at[0] - px, 3), 'y': round(at[1] - py, 3)}
        for key, default in (('rotation', 0), ('scaleX', 1), ('scaleY', 1), ('z', 0)):
            if bone.get(key, default) != default:
                entry[key] = bone[key]
        entry['displays'] = list(displays)
        out.append(entry)
    return out


def bind_box(bones, frames):
    """Bounding box of the bind-pose pictures: (left, bottom, right, top) in armature units."""
    world, box = {}, [math.inf, math.inf, -math.inf, -math.inf]
    for b in bones:
        local = affine(b['x'], b['y'], b.get('rotation', 0), b.get('scaleX', 1), b.get('scaleY', 1))
        m = concat(world[b['parent']], local) if b['parent'] else local
        world[b['name']] = m
        if not b['displays']:
            continue
        w, h = frames[b['displays'][0]][2:]
        for cx, cy in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
            x, y = apply(m, cx, cy)
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
    return box


# --- movements ------------------------------------------------------------------------------------

def ease(kind, t):
    if kind == 'in':
        return t * t
    if kind == 'out':
        return 1 - (1 - t) * (1 - t)
    if kind == 'inout':
        return 0.5 - 0.5 * math.cos(math.pi * t)
    return t


def track_value(keys, frame, prop):
    """Value of one property track at a frame (eased between keys; display steps)."""
    if frame <= keys[0][0]:
        return keys[0][1]
    for (f0, v0, *_), (f1, v1, *rest) in zip(keys, keys[1:]):
        if frame <= f1:
            if prop == 'display':
                return v1 if frame == f1 else v0
            t = (frame - f0) / (f1 - f0)
            return v0 + (v1 - v0) * ease(rest[0] if rest else None, t)
    return keys[-1][1]


def build_movement(desc, mov, bones_by_name, hidden):
    src, duration = desc['_source'], mov['duration']
    per_bone = {}
    for target, keys in mov.get('tracks', {}).items():
        bone, _, prop = target.partition('.')
        if bone not in bones_by_name or prop not in PROPS:
            raise BakeError(f'{src}: movement "{mov["name"]}": unknown track "{target}"')
        frames = [k[0] for k in keys]
        if frames != sorted(set(frames)) or frames[0] < 0 or frames[-1] > duration:
            raise BakeError(f'{src}: movement "{mov["name"]}": track "{target}" needs increasing frames '
                            f'within 0 … {duration}')
        per_bone.setdefault(bone, {})[prop] = keys
    for bone in hidden:
        per_bone.setdefault(bone, {}).setdefault('display', [[0, -1]])
    out_bones = {}
    for bone, tracks in per_bone.items():
        frames = set()
        for prop, keys in tracks.items():
            frames.update(k[0] for k in keys)
            for (f0, *_), (f1, _, *rest) in zip(keys, keys[1:]):
                if rest and rest[0] and prop != 'display':
                    frames.update(range(f0 + EASE_STEP, f1, EASE_STEP))
        bind = bones_by_name[bone]
        keyframes = []
        for f in sorted(frames):
            k = {'frame': f}
            for prop, keys in tracks.items():
                v = track_value(keys, f, prop)
                if prop in ('x', 'y'):
                    v += bind[prop]  # tracks move a bone from its bind position
                k[prop] = int(v) if prop == 'display' else round(v, 3)
            keyframes.append(k)
        out_bones[bone] = keyframes
    out = {'name': mov['name'], 'duration': duration, 'loop': bool(mov.get('loop', False)),
           'blend': mov.get('blend', 0), 'bones': out_bones}
    if mov.get('events'):
        out['events'] = mov['events']
    if mov.get('poseStep', 1) != 1:
        out['poseStep'] = mov['poseStep']
    return out


def build(desc, frames):
    arm = desc['armature']
    bones = build_bones(desc, frames)
    box = bind_box(bones, frames)
    if 'bounds' in arm:
        w, h = arm['bounds']
        want = [-w / 2, -h / 2, w / 2, h / 2]
        if any(abs(a - b) > 0.01 for a, b in zip(box, want)):
            raise BakeError(f'{desc["_source"]}: armature "{arm["name"]}": bind-pose box '
                            f'{[round(v, 2) for v in box]} is not the {w} x {h} box centred on the origin')
    by_name = {b['name']: b for b in bones}
    hidden = [b['name'] for b in arm['bones'] if b.get('hidden')]
    movements = [build_movement(desc, m, by_name, hidden) for m in arm['movements']]
    return {'format': 'porcamo-armature', 'version': 1, 'frameRate': desc.get('frameRate', 60),
            'armatures': [{'name': arm['name'], 'bones': bones, 'movements': movements}]}


# --- the bake -------------------------------------------------------------------------------------

def outputs(descs):
    paths = []
    for d in descs:
        folder = os.path.dirname(d['file'])
        paths.append(d['file'])
        paths.extend(os.path.join(folder, p) for p in sorted(d['pictures']))
    return paths


def bake(descs, out_dir, rsvg, cache, jobs):
    if cache:
        os.makedirs(cache, exist_ok=True)
    jobs_list, frames_of = [], []
    for d in descs:
        frames = {}
        for picture in d['pictures']:
            path, text = svg_source(d, picture)
            frames[picture] = svg_frame(path, text)
            jobs_list.append((os.path.join(out_dir, os.path.dirname(d['file']), picture), text))
        frames_of.append(frames)
    documents = [build(d, f) for d, f in zip(descs, frames_of)]  # fail on bad data before writing anything

    def one(job):
        target, text = job
        data = rasterise(rsvg, text, cache)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'wb') as f:
            f.write(data)

    with ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        list(pool.map(one, jobs_list))
    for d, doc in zip(descs, documents):
        target = os.path.join(out_dir, d['file'])
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + '.tmp', 'w', encoding='utf-8') as f:
            json.dump(doc, f, ensure_ascii=False, separators=(',', ':'))
        os.replace(target + '.tmp', target)
    return len(jobs_list)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--src', required=True, help='folder of the descriptions')
    ap.add_argument('--out', help='asset directory')
    ap.add_argument('--cache', help='folder for rasterised pictures, reused across bakes')
    ap.add_argument('--rsvg', default=shutil.which('rsvg-convert') or 'rsvg-convert')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    ap.add_argument('--list', action='store_true', help='print the output paths relative to the asset dir')
    args = ap.parse_args()
    try:
        descs = load_descriptions(args.src)
        if args.list:
            print('\n'.join(outputs(descs)))
            return 0
        if not args.out:
            ap.error('--out is required')
        count = bake(descs, args.out, args.rsvg, args.cache, args.jobs)
    except (BakeError, OSError, KeyError) as e:
        print(f'animbake: {e}', file=sys.stderr)
        return 1
    print(f'animbake: {len(descs)} armature files, {count} pictures')
    return 0


if __name__ == '__main__':
    sys.exit(main())
