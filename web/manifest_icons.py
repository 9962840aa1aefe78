#!/usr/bin/env python3
"""Makes the web app manifest's icons from the window icon's own drawing: icon-192.png and icon-512.png as the
icon is, and icon-maskable-512.png, the same drawing inside the middle 80 % (the part every launcher's mask
keeps) on a full square of the tile's indigo, so that a round or squircle mask cuts only background."""
import argparse
import os
import subprocess
import sys

sys.dont_write_bytecode = True  # the build must not write into the source tree
REPO = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
sys.path[:0] = [os.path.join(REPO, "packaging"), os.path.join(REPO, "assets", "pictures")]

import icons  # noqa: E402
import palette  # noqa: E402


def maskable_svg(size):
    inner = icons.icon_svg(size * 8 // 10)
    # The nested drawing keeps its own viewBox; placed in the middle of a square of its background colour.
    inner = inner.replace("<svg ", '<svg x="%d" y="%d" ' % (size // 10, size // 10), 1)
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="%d" '
            'height="%d" viewBox="0 0 %d %d"><rect width="%d" height="%d" fill="%s"/>%s</svg>'
            % (size, size, size, size, size, size, palette.INDIGO, inner))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", required=True, help="the page folder")
    ap.add_argument("--rsvg", default="rsvg-convert")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    drawings = [("icon-192.png", 192, icons.icon_svg(192)), ("icon-512.png", 512, icons.icon_svg(512)),
                ("icon-maskable-512.png", 512, maskable_svg(512))]
    for name, size, svg in drawings:
        subprocess.run([args.rsvg, "-w", str(size), "-h", str(size), "-f", "png", "-o", os.path.join(args.out, name)],
                       input=svg.encode("utf-8"), check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
