#!/usr/bin/env python3
"""Packs the baked asset tree for the page: one file per group of its load order (the group's files one after
another), named by the group and the hash of its contents ("assets/select.3f9a0c21d4.pack"), so a host may keep
it for ever; and the page's own load order, assets/load-order.json, which names each group's pack and where each
file lies in it. The folder is written afresh: a pack of an older build is gone from it."""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--tree", required=True, help="the baked asset tree, with its load-order.json")
    ap.add_argument("--out", required=True, help="the page's assets folder")
    args = ap.parse_args()
    with open(os.path.join(args.tree, "load-order.json"), encoding="utf-8") as f:
        order = json.load(f)
    groups = []
    packs = {}
    for group in order["groups"]:
        data = bytearray()
        files = []
        for entry in group["files"]:
            with open(os.path.join(args.tree, entry["path"]), "rb") as f:
                body = f.read()
            files.append({"path": entry["path"], "offset": len(data), "bytes": len(body)})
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
