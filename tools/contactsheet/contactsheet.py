"""Renders one contact sheet of every baked picture at its design size (half its pixels) with its path below,
so the whole look can be judged at once. Needs ImageMagick's convert.

usage: contactsheet.py BAKED_ASSET_DIR OUT.png [--width 1600]"""
import argparse
import os
import struct
import subprocess
import sys

LABEL = 12   # label height in sheet pixels
GAP = 14


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def collect(root):
    found = []
    for base, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in sorted(files):
            if name.endswith(".png"):
                full = os.path.join(base, name)
                size = png_size(full)
                if size:
                    found.append((os.path.relpath(full, root), full, size[0] // 2, size[1] // 2))
    return found


def pack(items, width):
    """Shelf packing, tallest first, keeping each folder's pictures near each other."""
    items = sorted(items, key=lambda it: (-it[3], it[0]))
    x = y = GAP
    shelf = 0
    placed = []
    for rel, full, w, h in items:
        cell_w = max(w, min(len(rel) * 6.2, 300))
        if x + cell_w > width - GAP and x > GAP:
            x, y = GAP, y + shelf + LABEL + GAP
            shelf = 0
        placed.append((rel, full, w, h, x, y, cell_w))
        x += cell_w + GAP
        shelf = max(shelf, h)
    return placed, y + shelf + LABEL + GAP


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("root")
    ap.add_argument("out")
    ap.add_argument("--width", type=int, default=1600)
    ap.add_argument("--convert", default="convert")
    args = ap.parse_args()
    items = collect(args.root)
    if not items:
        print("contactsheet: no pictures under %s" % args.root, file=sys.stderr)
        return 1
    placed, height = pack(items, args.width)
    cmd = [args.convert, "-size", "%dx%d" % (args.width, height), "xc:#6f6a66"]
    for rel, full, w, h, x, y, cell_w in placed:
        # A light checker under each picture shows where it is transparent.
        cmd += ["(", "-size", "%dx%d" % (w, h), "pattern:checkerboard", "-level", "0%,140%", ")",
                "-geometry", "+%d+%d" % (x, y), "-composite",
                "(", full, "-resize", "%dx%d!" % (w, h), ")", "-geometry", "+%d+%d" % (x, y), "-composite"]
    cmd += ["-font", "DejaVu-Sans", "-pointsize", "10", "-fill", "#ffffff"]
    for rel, full, w, h, x, y, cell_w in placed:
        cmd += ["-annotate", "+%d+%d" % (x, y + h + LABEL - 2), rel]
    cmd += ["+dither", "-colors", "256", "-define", "png:compression-level=9", "-strip", "PNG8:" + args.out]
    subprocess.run(cmd, check=True)
    print("contactsheet: %d pictures, %dx%d -> %s" % (len(placed), args.width, height, args.out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
