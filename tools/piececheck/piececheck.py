#!/usr/bin/env python3
"""Checks that the five baked pieces stay apart without colour: under greyscale and simulated protanopia,
deuteranopia and tritanopia, every pair of kinds must differ by a clear lightness or pattern difference (hue
is not counted), and every pair by its outline. Fails (exit 1) when a pair is too close, so the bake stops.

usage: piececheck.py ASSET_DIR [--table] [--report FILE] [--sheet FILE --font FONT] [--convert convert]"""
import argparse
import itertools
import os
import sys

sys.dont_write_bytecode = True  # run by the build: write nothing into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import measure  # noqa: E402
import rgba  # noqa: E402
from vision import VIEWS  # noqa: E402

KINDS = ("tuna", "egg", "cucumber", "roe", "shrimp")
PIECE = "back/Animation/sushi{k}/sushi{k}_body.png"
# In L* units (0 black ... 100 white): about the step from a mid grey to a light one, which reads at a glance
# on a 44-unit piece.
MIN_SEPARATION = 15.0
# A sixth of the two silhouettes' area differs.
MIN_OUTLINE = 0.15


def measure_all(pieces):
    """[(view, a, b, tone, pattern, separation)] for every view and pair, and {(a, b): outline}."""
    rows, outlines = [], {}
    for a, b in itertools.combinations(range(len(pieces)), 2):
        outlines[(a, b)] = measure.outline(pieces[a], pieces[b])
        for view in VIEWS:
            t, p = measure.tone(pieces[a], pieces[b], view), measure.pattern(pieces[a], pieces[b], view)
            rows.append((view, a, b, t, p, max(t, p)))
    return rows, outlines


def pair(a, b):
    return "%d %s / %d %s" % (a, KINDS[a], b, KINDS[b])


def closest(rows, view):
    return min((r for r in rows if r[0] == view), key=lambda r: r[5])


def table(rows, outlines):
    lines = ["| View | Closest pair by lightness | Tone | Pattern | Figure (L*) |",
             "|---|---|---|---|---|"]
    for view in VIEWS:
        _, a, b, t, p, s = closest(rows, view)
        lines.append("| %s | %s | %.1f | %.1f | %.1f |" % (view, pair(a, b), t, p, s))
    (a, b), o = min(outlines.items(), key=lambda kv: kv[1])
    lines.append("| every view | closest outline: %s | | | %.3f |" % (pair(a, b), o))
    lines += ["", "| Pair | " + " | ".join(VIEWS) + " | Outline |", "|---|" + "---|" * (len(VIEWS) + 1)]
    for (a, b), o in sorted(outlines.items()):
        seps = {r[0]: r[5] for r in rows if r[1:3] == (a, b)}
        lines.append("| %s | %s | %.3f |" % (pair(a, b), " | ".join("%.1f" % seps[v] for v in VIEWS), o))
    lines.append("")
    lines.append("Needed: figure at least %.0f L* under every view, outline at least %.2f (1 - shared / joint "
                 "area)." % (MIN_SEPARATION, MIN_OUTLINE))
    return "\n".join(lines)


def failures(rows, outlines):
    bad = ["%s under %s: lightness figure %.1f < %.0f (tone %.1f, pattern %.1f)" % (
        pair(a, b), view, s, MIN_SEPARATION, t, p) for view, a, b, t, p, s in rows if s < MIN_SEPARATION]
    bad += ["%s: outline %.3f < %.2f" % (pair(a, b), o, MIN_OUTLINE)
            for (a, b), o in sorted(outlines.items()) if o < MIN_OUTLINE]
    return bad


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("assets", help="the baked asset tree")
    ap.add_argument("--report", help="write the table here when every pair passes")
    ap.add_argument("--sheet", help="also draw the pieces under every view into this PNG")
    ap.add_argument("--font", help="font file for the sheet's labels")
    ap.add_argument("--table", action="store_true", help="print the table (it is printed anyway on a failure)")
    ap.add_argument("--convert", default="convert")
    args = ap.parse_args()

    pictures = [rgba.read(os.path.join(args.assets, PIECE.format(k=k)), args.convert) for k in range(len(KINDS))]
    pieces = [measure.Piece(KINDS[k], p) for k, p in enumerate(pictures)]
    rows, outlines = measure_all(pieces)
    text = table(rows, outlines)
    if args.table:
        print(text)
    if args.sheet:
        import sheet
        notes = [("colour", "as drawn")]
        for view in VIEWS:
            _, a, b, _, _, s = closest(rows, view)
            notes.append((view, "closest: %s / %s\n%.1f L*" % (KINDS[a], KINDS[b], s)))
        sheet.render(pictures, KINDS, notes, args.sheet, args.font or "DejaVu-Sans", args.convert)
    bad = failures(rows, outlines)
    if args.report and os.path.exists(args.report):
        os.remove(args.report)  # a stale pass must not stand for a failing picture
    if bad:
        if not args.table:
            print(text, file=sys.stderr)
        print("piececheck: pieces too alike without colour:\n  " + "\n  ".join(bad), file=sys.stderr)
        return 1
    worst = min(r[5] for r in rows)
    print("piececheck: %d kinds apart without colour (closest lightness figure %.1f L*, closest outline %.3f)" % (
        len(pieces), worst, min(outlines.values())))
    if args.report:
        os.makedirs(os.path.dirname(os.path.abspath(args.report)), exist_ok=True)
        with open(args.report, "w", encoding="utf-8") as f:
            f.write(text + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
