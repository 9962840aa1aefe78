#!/usr/bin/env python3
"""Renders frames of a baked armature movement to one PNG strip, for looking at the animation by eye.

Usage: preview.py FILE.ExportJson MOVEMENT [--frames 0,10,20 | --every N] [--zoom 3] [--box] [--bg '#c9a86a'] -o out.png
The frames are composed as an SVG of the part pictures and rasterised by rsvg-convert."""
import argparse
import base64
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import armature as arm  # noqa: E402


def frame_svg(items, box, cell_w, cell_h, ox, bg, show_box, label):
    left, bottom, right, top = box
    parts = [f'<g transform="translate({ox},0)">',
             f'<rect width="{cell_w}" height="{cell_h}" fill="{bg}"/>']
    # armature origin at the cell centre, y up
    parts.append(f'<g transform="translate({cell_w / 2},{cell_h / 2 - 6}) scale(1,-1)">')
    if show_box:
        parts.append(f'<rect x="{left}" y="{bottom}" width="{right - left}" height="{top - bottom}" fill="none" '
                     'stroke="#ff00ff" stroke-width="0.4"/>')
    for path, w, h, (a, b, c, d, tx, ty), opacity in items:
        with open(path, 'rb') as f:
            data = base64.b64encode(f.read()).decode()
        parts.append(f'<g transform="matrix({a} {b} {c} {d} {tx} {ty}) scale(1,-1)" opacity="{opacity / 255:.3f}">'
                     f'<image x="{-w / 2}" y="{-h / 2}" width="{w}" height="{h}" '
                     f'href="data:image/png;base64,{data}"/></g>')
    parts.append('</g>')
    parts.append(f'<text x="3" y="{cell_h - 3}" font-size="7" font-family="sans-serif" fill="#333">{label}</text>')
    parts.append('</g>')
    return '\n'.join(parts)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument('file')
    ap.add_argument('movement', help='movement name, or "-" for the bind pose')
    ap.add_argument('--armature', help='armature name (default: the first)')
    ap.add_argument('--frames', default='')
    ap.add_argument('--every', type=int, default=0)
    ap.add_argument('--zoom', type=float, default=3.0)
    ap.add_argument('--box', action='store_true', help='outline the bind-pose content box')
    ap.add_argument('--bg', default='#c9a86a')
    ap.add_argument('--pad', type=float, default=12.0)
    ap.add_argument('-o', '--out', required=True)
    args = ap.parse_args()

    doc = arm.load(args.file)
    folder = os.path.dirname(args.file)
    a = next((x for x in doc['armatures'] if x['name'] == args.armature), doc['armatures'][0])
    mov = None if args.movement == '-' else next(m for m in a['movements'] if m['name'] == args.movement)
    if mov and args.every:
        frames = list(range(0, mov['duration'] + 1, args.every))
    elif args.frames:
        frames = [int(f) for f in args.frames.split(',')]
    else:
        frames = [0]
    box = arm.bounds(arm.draw_list(a, arm.pose_at(a, None, 0), folder))
    cell_w = 2 * max(abs(box[0]), abs(box[2])) + 2 * args.pad
    cell_h = 2 * max(abs(box[1]), abs(box[3])) + 2 * args.pad + 12
    cells = []
    for i, f in enumerate(frames):
        items = arm.draw_list(a, arm.pose_at(a, mov, f), folder)
        cells.append(frame_svg(items, box, cell_w, cell_h, i * cell_w, args.bg, args.box, f'{args.movement} {f}'))
    width = cell_w * len(frames)
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{cell_h}" '
           f'viewBox="0 0 {width} {cell_h}">' + '\n'.join(cells) + '</svg>')
    subprocess.run(['rsvg-convert', '--zoom', str(args.zoom), '-o', args.out], input=svg.encode(), check=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
