#!/usr/bin/env python3
"""Checks the label font as the asset tree holds it: "Font/nikumaru.otf" is a TrueType/OpenType font with its
licence and the note on its subset beside it, and its character map covers every character the labels can
show, collected from the sources as the font bake collects them (read here with a cmap reader of our own, not
the bake's library).

Usage: check_font.py ASSET_DIR REPO"""
import os
import struct
import sys


def cmap_codepoints(data):
    """Every code point mapped by the font's Unicode cmap subtables (formats 4 and 12)."""
    if data[:4] not in (b'\x00\x01\x00\x00', b'OTTO', b'true'):
        raise ValueError('not a TrueType or OpenType font')
    num_tables = struct.unpack_from('>H', data, 4)[0]
    tables = {}
    for i in range(num_tables):
        tag, _, offset, length = struct.unpack_from('>4sIII', data, 12 + 16 * i)
        tables[tag] = (offset, length)
    if b'cmap' not in tables:
        raise ValueError('no cmap table')
    base = tables[b'cmap'][0]
    count = struct.unpack_from('>H', data, base + 2)[0]
    points = set()
    for i in range(count):
        platform, encoding, offset = struct.unpack_from('>HHI', data, base + 4 + 8 * i)
        if (platform, encoding) not in ((3, 1), (3, 10), (0, 3), (0, 4)):
            continue
        sub = base + offset
        fmt = struct.unpack_from('>H', data, sub)[0]
        if fmt == 4:
            segs = struct.unpack_from('>H', data, sub + 6)[0] // 2
            ends = struct.unpack_from(f'>{segs}H', data, sub + 14)
            starts = struct.unpack_from(f'>{segs}H', data, sub + 16 + 2 * segs)
            for s, e in zip(starts, ends):
                points.update(range(s, min(e, 0xFFFE) + 1))
        elif fmt == 12:
            groups = struct.unpack_from('>I', data, sub + 12)[0]
            for g in range(groups):
                s, e, _ = struct.unpack_from('>III', data, sub + 16 + 12 * g)
                points.update(range(s, e + 1))
    return points


def check(asset_dir, needed):
    problems = []
    path = os.path.join(asset_dir, 'Font', 'nikumaru.otf')
    for name in ('LICENSE-migmix.txt', 'ABOUT-font.txt'):
        if not os.path.isfile(os.path.join(asset_dir, 'Font', name)):
            problems.append(f'Font/{name}: missing (the font licence asks for it beside a derived font)')
    try:
        with open(path, 'rb') as f:
            points = cmap_codepoints(f.read())
    except (OSError, ValueError, struct.error) as e:
        return problems + [f'Font/nikumaru.otf: {e}']
    missing = sorted({c for c in needed if ord(c) not in points})
    if missing:
        problems.append('Font/nikumaru.otf: no glyph for ' + ''.join(missing))
    return problems


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    sys.path.insert(0, os.path.join(sys.argv[2], 'tools', 'fontbake'))
    import label_texts
    problems = check(sys.argv[1], label_texts.label_characters(sys.argv[2]))
    for p in problems:
        print('check_font: ' + p)
    print(f'check_font: {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
