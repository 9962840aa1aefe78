"""Reads baked armature files and poses them the way docs/armature-format.md says (for the preview and checks)."""
import json
import math
import os
import struct

SCALE = 2.0  # content scale: pixels per design unit
POSE_FIELDS = ('x', 'y', 'rotation', 'scaleX', 'scaleY')
BIND_DEFAULTS = {'x': 0.0, 'y': 0.0, 'rotation': 0.0, 'scaleX': 1.0, 'scaleY': 1.0}


def png_size(path):
    """(width, height) in pixels from a PNG's header."""
    with open(path, 'rb') as f:
        head = f.read(24)
    if len(head) < 24 or head[:8] != b'\x89PNG\r\n\x1a\n' or head[12:16] != b'IHDR':
        raise ValueError(f'{path}: not a PNG')
    return struct.unpack('>II', head[16:24])


def load(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def bind_pose(bone):
    pose = {k: float(bone.get(k, v)) for k, v in BIND_DEFAULTS.items()}
    pose.update(opacity=255.0, display=0)
    return pose


def pose_at(armature, movement, frame):
    """Per bone: its pose at a frame (keys linear, display steps, missing fields from the bind pose)."""
    out = {}
    for bone in armature['bones']:
        bind = bind_pose(bone)
        keys = movement['bones'].get(bone['name']) if movement else None
        if not keys:
            out[bone['name']] = bind
            continue

        def full(k):
            p = dict(bind)
            p.update({f: float(k[f]) for f in POSE_FIELDS + ('opacity',) if f in k})
            p['display'] = int(k.get('display', 0))
            return p
        if frame <= keys[0]['frame']:
            out[bone['name']] = full(keys[0])
        elif frame >= keys[-1]['frame']:
            out[bone['name']] = full(keys[-1])
        else:
            for lo, hi in zip(keys, keys[1:]):
                if lo['frame'] <= frame <= hi['frame']:
                    a, b = full(lo), full(hi)
                    t = (frame - lo['frame']) / (hi['frame'] - lo['frame'])
                    p = {f: a[f] + (b[f] - a[f]) * t for f in POSE_FIELDS + ('opacity',)}
                    p['display'] = b['display'] if frame == hi['frame'] else a['display']
                    out[bone['name']] = p
                    break
    return out


def local_matrix(p):
    """(a, b, c, d, tx, ty): x' = a x + c y + tx, y' = b x + d y + ty; rotation clockwise with y up."""
    r = math.radians(p['rotation'])
    cs, sn = math.cos(r), math.sin(r)
    return (cs * p['scaleX'], -sn * p['scaleX'], sn * p['scaleY'], cs * p['scaleY'], p['x'], p['y'])


def concat(parent, local):
    a, b, c, d, tx, ty = parent
    la, lb, lc, ld, ltx, lty = local
    return (a * la + c * lb, b * la + d * lb, a * lc + c * ld, b * lc + d * ld,
            a * ltx + c * lty + tx, b * ltx + d * lty + ty)


def world_matrices(armature, poses):
    world = {}
    for bone in armature['bones']:
        m = local_matrix(poses[bone['name']])
        world[bone['name']] = concat(world[bone['parent']], m) if bone.get('parent') else m
    return world


def draw_list(armature, poses, folder):
    """[(picture path, w units, h units, world matrix, opacity)] in draw order (ascending z, ties in list order)."""
    world = world_matrices(armature, poses)
    order = sorted(enumerate(armature['bones']), key=lambda ib: (ib[1].get('z', 0), ib[0]))
    out = []
    for _, bone in order:
        p = poses[bone['name']]
        d = p['display']
        if d < 0 or d >= len(bone.get('displays', [])) or p['opacity'] <= 0:
            continue
        path = os.path.join(folder, bone['displays'][d])
        w, h = png_size(path)
        out.append((path, w / SCALE, h / SCALE, world[bone['name']], p['opacity']))
    return out


def bounds(items):
    """(left, bottom, right, top) of drawn pictures."""
    box = [math.inf, math.inf, -math.inf, -math.inf]
    for _, w, h, (a, b, c, d, tx, ty), _ in items:
        for x, y in ((-w / 2, -h / 2), (w / 2, -h / 2), (w / 2, h / 2), (-w / 2, h / 2)):
            px, py = a * x + c * y + tx, b * x + d * y + ty
            box = [min(box[0], px), min(box[1], py), max(box[2], px), max(box[3], py)]
    return box
