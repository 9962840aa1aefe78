"""Bakes every picture of the catalogue: composes its SVG, rasterises it at content scale 2.0 with rsvg-convert
and packs the PNG, in parallel. Unchanged pictures are only touched, so the build stays quick.

The drawings live in the --src folder (assets/pictures): catalogue.py names every picture and how it is drawn
with the SVG writer here (svg.py), sizes.txt gives each its design size.
Usage: bake.py --src assets/pictures --out <asset dir> [--cache DIR] [--jobs N] [--only PATTERN] | --list"""
import argparse
import concurrent.futures
import fnmatch
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # the build must not write into the source tree
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from svg import Doc  # noqa: E402

BAKE_VERSION = "3"  # bump when the packing below changes, so cached pictures are redone


def read_sizes(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            rows.append((line[0], float(line[1]), float(line[2]), "opaque" in line[3:]))
    return rows


def size_of(rows, picture):
    for pattern, w, h, opaque in rows:
        if fnmatch.fnmatchcase(picture, pattern):
            return w, h, opaque
    raise SystemExit("bake: no size for %s in sizes.txt" % picture)


def compose(catalogue, rows, picture):
    w, h, opaque = size_of(rows, picture)
    d = Doc(w, h)
    catalogue.PICTURES[picture](d)
    return d.render(), opaque


def rasterise(tools, svg_text, opaque, out):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        src, raw = os.path.join(tmp, "p.svg"), os.path.join(tmp, "p.png")
        with open(src, "w", encoding="utf-8") as f:
            f.write(svg_text)
        subprocess.run([tools.rsvg, "-f", "png", "-o", raw, src], check=True)
        packed = os.path.join(tmp, "packed.png")
        if opaque:
            # Backgrounds are drawn without blending: no alpha channel, and few enough colours for a palette.
            cmd = [tools.convert, raw, "-background", "#000000", "-alpha", "remove", "-alpha", "off",
                   "+dither", "-colors", "256", "-define", "png:compression-level=9", "-strip", "PNG8:" + packed]
        else:
            cmd = [tools.convert, raw, "-define", "png:compression-level=9", "-define", "png:compression-filter=5",
                   "-strip", "PNG32:" + packed]
        subprocess.run(cmd, check=True)
        shutil.move(packed, out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--src", required=True, help="the drawings: catalogue.py and sizes.txt")
    ap.add_argument("--out", help="root of the baked asset tree")
    ap.add_argument("--cache", help="where the composed SVGs and their hashes are kept")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("--convert", default="convert")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    ap.add_argument("--list", action="store_true", help="print the picture paths and stop")
    ap.add_argument("--only", default="*", help="bake only pictures matching this pattern")
    args = ap.parse_args()
    sys.path.insert(0, os.path.abspath(args.src))
    import catalogue

    pictures = sorted(catalogue.PICTURES)
    if args.list:
        print("\n".join(pictures))
        return 0
    rows = read_sizes(os.path.join(args.src, "sizes.txt"))
    cache = args.cache or os.path.join(args.out, ".pictures-cache")
    os.makedirs(cache, exist_ok=True)

    jobs = []
    for p in pictures:
        if not fnmatch.fnmatchcase(p, args.only):
            continue
        svg_text, opaque = compose(catalogue, rows, p)
        digest = hashlib.sha256((BAKE_VERSION + str(opaque) + svg_text).encode()).hexdigest()
        svg_path = os.path.join(cache, p[:-4] + ".svg")
        os.makedirs(os.path.dirname(svg_path), exist_ok=True)
        out = os.path.join(args.out, p)
        stamp = svg_path + ".sha256"
        if os.path.exists(out) and os.path.exists(stamp) and open(stamp).read() == digest:
            os.utime(out)
            continue
        with open(svg_path, "w", encoding="utf-8") as f:
            f.write(svg_text)
        jobs.append((p, svg_text, opaque, out, stamp, digest))

    def run(job):
        p, svg_text, opaque, out, stamp, digest = job
        rasterise(args, svg_text, opaque, out)
        with open(stamp, "w") as f:
            f.write(digest)
        return p

    failed = False
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        futures = {pool.submit(run, j): j[0] for j in jobs}
        for fut in concurrent.futures.as_completed(futures):
            try:
                fut.result()
            except subprocess.CalledProcessError as e:
                print("bake: %s failed: %s" % (futures[fut], e), file=sys.stderr)
                failed = True
    print("bake: %d pictures rasterised, %d unchanged" % (len(jobs), len(pictures) - len(jobs)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
