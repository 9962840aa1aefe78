#!/usr/bin/env python3
"""Bakes the label font: the source font cut down to the characters the labels can show (label_texts.py), so
the asset tree carries tens of kilobytes instead of megabytes. Fails, naming them, when the source font lacks a
glyph for one of those characters, so a new text cannot ship with boxes in place of letters.

The cut-down font is a derived font under the IPA Font License, which asks for a name of its own (the original's
names must not appear in it), the licence beside it, and a way back to the original: the names are replaced and
ABOUT-font.txt says how to put the original file in its place.

Usage:
  fontbake.py --repo DIR --source FONT --licence FILE --out ASSET_DIR
  fontbake.py --repo DIR --characters      (prints the characters, for a look)
  fontbake.py --repo DIR --folders         (prints the folders read, one a line, for the build's dependencies)
"""
import argparse
import logging
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import label_texts  # noqa: E402

FONT = 'Font/nikumaru.otf'
LICENCE = 'Font/LICENSE-migmix.txt'
ABOUT = 'Font/ABOUT-font.txt'
FAMILY = 'Porcamo Label'

# Kept from the source: copyright, style, version, vendor address, licence and its address. The rest either
# names the original font (not allowed in a derived one) or is not needed to draw labels.
KEPT_NAME_IDS = (0, 2, 5, 11, 13, 14)


def subset(source, chars):
    from fontTools import subset as ftsubset
    from fontTools.ttLib import TTFont

    # It names each table it drops (the font editor's own); that is expected, not news.
    logging.getLogger('fontTools.subset').setLevel(logging.ERROR)
    font = TTFont(source)
    cmap = font.getBestCmap()
    missing = sorted(c for c in chars if ord(c) not in cmap)
    if missing:
        shown = ', '.join('%s (U+%04X)' % (c, ord(c)) for c in missing)
        raise SystemExit('fontbake: %s has no glyph for %s, which the labels show' % (source, shown))
    options = ftsubset.Options()
    options.name_IDs = list(KEPT_NAME_IDS)
    options.name_languages = ['*']
    options.layout_features = ['*']  # shaped as the full font shapes
    options.notdef_outline = True  # should a glyph go missing after all, a box shows where
    subsetter = ftsubset.Subsetter(options)
    subsetter.populate(unicodes=[ord(c) for c in chars])
    subsetter.subset(font)
    rename(font)
    return font


def rename(font):
    style = font['name'].getDebugName(2) or 'Regular'
    names = {1: FAMILY, 3: '%s %s' % (FAMILY, style), 4: '%s %s' % (FAMILY, style),
             6: '%s-%s' % (FAMILY.replace(' ', ''), style.replace(' ', ''))}
    table = font['name']
    for record in list(table.names):
        if record.nameID in names:
            table.removeNames(nameID=record.nameID)
    for name_id, value in names.items():
        table.setName(value, name_id, 3, 1, 0x409)


def about_text(source_name, chars):
    return (
        'Font/nikumaru.otf ("%s") is a subset of %s from Debian\'s fonts-migmix package, cut down by\n'
        'fontTools\' subsetter to the %d characters the game\'s labels can show, with the font names replaced.\n'
        'It is licensed under the IPA Font License Agreement v1.0, in LICENSE-migmix.txt beside it.\n'
        '\n'
        'To use the original font instead, copy %s from fonts-migmix over Font/nikumaru.otf; it holds\n'
        'every glyph this file holds, and nothing else needs to change.\n'
    ) % (FAMILY, source_name, len(chars), source_name)


def cmap_of(path):
    from fontTools.ttLib import TTFont
    return TTFont(path).getBestCmap()


def bake(args):
    chars = label_texts.label_characters(args.repo)
    font = subset(args.source, chars)
    os.makedirs(os.path.join(args.out, 'Font'), exist_ok=True)
    out = os.path.join(args.out, FONT)
    tmp = out + '.tmp'
    font.save(tmp)
    # Read back what was written: the subset must still map every character.
    lost = sorted(c for c in chars if ord(c) not in cmap_of(tmp))
    if lost:
        os.remove(tmp)
        raise SystemExit('fontbake: the subset lost the glyphs of %s' % ''.join(lost))
    os.replace(tmp, out)
    shutil.copyfile(args.licence, os.path.join(args.out, LICENCE))
    with open(os.path.join(args.out, ABOUT), 'w', encoding='utf-8') as f:
        f.write(about_text(os.path.basename(args.source), chars))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--source', help='the full font')
    ap.add_argument('--licence', help="the font's licence text, shipped beside it")
    ap.add_argument('--repo', required=True, help='the repository, whose label-making sources are read')
    ap.add_argument('--out', help='the asset tree')
    ap.add_argument('--characters', action='store_true', help='print the characters and stop')
    ap.add_argument('--folders', action='store_true', help='print the folders read and stop')
    args = ap.parse_args()
    try:
        if args.folders:
            print('\n'.join(label_texts.LABEL_FOLDERS))
            return 0
        if args.characters:
            print(''.join(sorted(label_texts.label_characters(args.repo))))
            return 0
        if not (args.source and args.licence and args.out):
            ap.error('--source, --licence and --out are needed to bake')
        bake(args)
    except label_texts.SourceError as e:
        raise SystemExit('fontbake: %s' % e)
    except ImportError as e:
        raise SystemExit('fontbake: %s (Debian: python3-fonttools, which ./setup installs)' % e)
    return 0


if __name__ == '__main__':
    sys.exit(main())
