#!/usr/bin/env python3
"""Checks the label font: "Font/nikumaru.otf" is a TrueType/OpenType font with its licence beside it, and
its character map covers what the labels show (digits, the save notice) and the Japanese and Latin text of
our pictures.

Usage: check_font.py ASSET_DIR"""
import os
import struct
import sys

# Labels show numbers and the hint's notice; the pictures spell these words in the same font.
NEEDED = ('0123456789/ ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz!?.,:-'
          'ポルカモレベルのこりネコをすべてにがそうステージクリアもういちどタイトルへつぎゲームあそびかた'
          '一時停止星猫寿司次'
          # the notice shown while progress cannot be saved (scenes/shared/save_notice.cpp), in ja and zh
          '進行状況を保存できません当前无法保存数据'
          # the hint's notice of no win left (scenes/play/hint_guide.cpp), in ja and zh
          'もうクリアできません。もういちど！此局无法完成了。重新开始吧！')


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


def check(asset_dir):
    problems = []
    path = os.path.join(asset_dir, 'Font', 'nikumaru.otf')
    if not os.path.isfile(os.path.join(asset_dir, 'Font', 'LICENSE-migmix.txt')):
        problems.append('Font/LICENSE-migmix.txt: missing (the font licence asks for it beside the font)')
    try:
        with open(path, 'rb') as f:
            points = cmap_codepoints(f.read())
    except (OSError, ValueError, struct.error) as e:
        return problems + [f'Font/nikumaru.otf: {e}']
    missing = sorted({c for c in NEEDED if ord(c) not in points})
    if missing:
        problems.append('Font/nikumaru.otf: no glyph for ' + ''.join(missing))
    return problems


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print('check_font: ' + p)
    print(f'check_font: {len(problems)} problems')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
