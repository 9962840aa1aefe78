#!/usr/bin/env python3
"""Packs the baked asset tree for the page: one file per group of its load order (the group's files one after
another), named by the group and the hash of its contents ("assets/select.3f9a0c21d4.pack"), so a host may keep
it for ever; and the page's own load order, assets/load-order.json, which names each group's pack, where each
file lies in it and each picture's size. The folder is written afresh: a pack of an older build is gone from it.

With --pngquant, each picture goes into its pack as a palette PNG where that keeps it within pngquant's quality
85-98 and makes it smaller (a third to a fifth of the bytes for the big pictures; libpng reads it in both the
page and the desktop, and the title stands 0.002 apart from the desktop's); the desktop's tree stays as baked."""
import argparse
import concurrent.futures
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys


def png_size(body):
    """A PNG's pixel size from its header, or None for anything else."""
    if body[:8] == b"\x89PNG\r\n\x1a\n" and body[12:16] == b"IHDR":
        return list(struct.unpack(">II", body[16:24]))
    return None


def smaller_picture(pngquant, body):
    """The picture as pngquant's palette PNG when that is within its quality range and smaller, else as it was."""
    out = subprocess.run([pngquant, "--quality=85-98", "--speed", "3", "--strip", "--skip-if-larger", "-"],
                         input=body, capture_output=True)
    # 98: it would not be smaller; 99: not within the quality range. Either way the picture stays as baked.
    if out.returncode in (98, 99):
        return body
    if out.returncode != 0 or png_size(out.stdout) != png_size(body):
        raise SystemExit("asset_packs: pngquant failed (%d): %s" % (out.returncode, out.stderr.decode()[-500:]))
    return out.stdout


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tree", required=True, help="the baked asset tree, with its load-order.json")
    ap.add_argument("--out", required=True, help="the page's assets folder")
    ap.add_argument("--pngquant", help="pngquant, to store the pictures as palette PNGs where that is smaller")
    args = ap.parse_args()
    with open(os.path.join(args.tree, "load-order.json"), encoding="utf-8") as f:
        order = json.load(f)
    bodies = {}
    for group in order["groups"]:
        for entry in group["files"]:
            with open(os.path.join(args.tree, entry["path"]), "rb") as f:
                bodies[entry["path"]] = f.read()
    if args.pngquant:
        pictures = [path for path, body in bodies.items() if png_size(body)]
        with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
            for path, body in zip(pictures, pool.map(lambda p: smaller_picture(args.pngquant, bodies[p]), pictures)):
                bodies[path] = body
    groups = []
    packs = {}
    for group in order["groups"]:
        data = bytearray()
        files = []
        for entry in group["files"]:
            body = bodies[entry["path"]]
            item = {"path": entry["path"], "offset": len(data), "bytes": len(body)}
            # A picture's size, so the game can lay out what shows it before its group has come.
            if png_size(body):
                item["size"] = png_size(body)
            files.append(item)
            data += body
        name = "%s.%s.pack" % (group["name"], hashlib.sha256(data).hexdigest()[:10])
        packs[name] = bytes(data)
        out = {"name": group["name"], "pack": name, "bytes": len(data),
               "gzipBytes": len(gzip.compress(bytes(data), 6, mtime=0)), "files": files}
        if group.get("language"):
            out["language"] = group["language"]
        groups.append(out)
    tmp = args.out + ".tmp"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    for name, data in packs.items():
        with open(os.path.join(tmp, name), "wb") as f:
            f.write(data)
    with open(os.path.join(tmp, "load-order.json"), "w", encoding="utf-8") as f:
        json.dump({"about": "The page's asset groups in the order it fetches them, one pack each: see "
                            "docs/asset-load-order.md.", "groups": groups}, f, indent=1)
        f.write("\n")
    shutil.rmtree(args.out, ignore_errors=True)
    os.replace(tmp, args.out)
    for g in groups:
        print("%-10s %9d B, %9d B gzipped, %3d files: %s" % (g["name"], g["bytes"], g["gzipBytes"], len(g["files"]),
                                                             g["pack"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
