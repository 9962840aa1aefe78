#!/usr/bin/env python3
"""Makes the menu icon in the desktop's icon-theme sizes: the window icon's drawing as one SVG (the scalable
icon) and a PNG rasterised from it at each size, into OUT/<size>x<size>/apps/NAME.png and OUT/scalable/apps/."""
import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # the build must not write into the source tree
REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path[:0] = [os.path.join(REPO, "assets", "pictures"), os.path.join(REPO, "tools", "picturebake")]

import icon  # noqa: E402
from svg import Doc  # noqa: E402

SIZES = (16, 22, 24, 32, 48, 64, 128, 256, 512)


def icon_svg(size):
    d = Doc(64, 64)
    icon.app_icon(d)
    text = d.render()
    # The drawing's own pixel size follows the game's content scale; an icon theme wants it at its size.
    head, rest = text.split(" viewBox=", 1)
    head = head.rsplit(' width="', 1)[0]
    return '%s width="%d" height="%d" viewBox=%s' % (head, size, size, rest)


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--out", required=True, help="the icon theme's folder (share/icons/hicolor)")
    ap.add_argument("--name", required=True, help="the icon's name, without extension")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--list", action="store_true", help="print the files made, relative to --out, and stop")
    args = ap.parse_args()

    files = ["%dx%d/apps/%s.png" % (s, s, args.name) for s in SIZES] + ["scalable/apps/%s.svg" % args.name]
    if args.list:
        print("\n".join(files))
        return 0
    scalable = os.path.join(args.out, files[-1])
    os.makedirs(os.path.dirname(scalable), exist_ok=True)
    with open(scalable, "w", encoding="utf-8") as f:
        f.write(icon_svg(512))
    for size, name in zip(SIZES, files):
        out = os.path.join(args.out, name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run([args.rsvg, "-w", str(size), "-h", str(size), "-f", "png", "-o", out, scalable], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
