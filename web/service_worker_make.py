#!/usr/bin/env python3
"""Writes the page's service worker (service_worker.js with its build filled in) into the page folder: the
list of the page's files, the page's own and the asset packs of its load-order.json (the language groups'
apart), each with its SHA-256, and the build's hash made of them all."""
import argparse
import hashlib
import json
import os
import sys

# The page's own files beside index.html: its code (every page, script and wasm there is the build's), the
# manifest and its icons. Other files there (a host's own settings) are the host's, left to the network.
PAGE_KINDS = (".html", ".js", ".wasm")
PAGE_FILES = ["manifest.json", "icon-192.png", "icon-512.png", "icon-maskable-512.png", "assets/load-order.json"]


def page_files(page):
    code = sorted(name for name in os.listdir(page) if name.endswith(PAGE_KINDS) and name != "service_worker.js"
                  and os.path.isfile(os.path.join(page, name)))
    return code + PAGE_FILES


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--page", required=True, help="the page folder")
    ap.add_argument("--template", required=True)
    args = ap.parse_args()
    with open(os.path.join(args.page, "assets", "load-order.json"), encoding="utf-8") as f:
        order = json.load(f)
    common = page_files(args.page)
    languages = {}
    for group in order["groups"]:
        paths = ["assets/" + group["pack"]]
        if group.get("language"):
            languages.setdefault(group["language"], []).extend(paths)
        else:
            common.extend(paths)
    for path in common + [p for paths in languages.values() for p in paths]:
        if not os.path.isfile(os.path.join(args.page, path)):
            sys.exit("service_worker_make: %s is listed but not in the page folder" % path)
    files = {"all": [[p, sha256(os.path.join(args.page, p))] for p in common],
             "languages": {lang: [[p, sha256(os.path.join(args.page, p))] for p in paths]
                           for lang, paths in sorted(languages.items())}}
    build = hashlib.sha256(json.dumps(files, sort_keys=True).encode()).hexdigest()[:16]
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("@BUILD@", build).replace("@FILES@", json.dumps(files, separators=(",", ":")))
    out = os.path.join(args.page, "service_worker.js")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)
    print(build)


if __name__ == "__main__":
    main()
