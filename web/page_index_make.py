#!/usr/bin/env python3
"""Writes the page's index.html into the page folder from web/index.html, with what only the build knows
filled in: the code's size in bytes (the page's bar counts its download against it) and a preload of each
first group's pack by its content-hashed name (so it is asked for with the code, from the page's head).

Usage: page_index_make.py --template web/index.html --page DIR
The inline scripts and styles are left as they are: the host's policy allows them by their hashes."""
import argparse
import html
import json
import os
import sys


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--template", required=True)
    ap.add_argument("--page", required=True, help="the page folder, its code and its asset packs already in")
    args = ap.parse_args()
    with open(args.template, encoding="utf-8") as f:
        text = f.read()
    with open(os.path.join(args.page, "assets", "load-order.json"), encoding="utf-8") as f:
        order = json.load(f)
    # Only the groups of every language: the page's language is the page's to choose, after this.
    firsts = [g["pack"] for g in order["groups"] if g.get("name") == "first" and not g.get("language")]
    if not firsts:
        sys.exit("page_index_make: the load order has no first group")
    links = "\n".join('<link rel="preload" href="assets/%s" as="fetch" crossorigin>' % html.escape(pack)
                      for pack in firsts)
    for marker in ("@CODE_BYTES@", "<!-- @FIRST_PACKS@ -->"):
        if text.count(marker) != 1:
            sys.exit("page_index_make: %s is not once in %s" % (marker, args.template))
    text = text.replace("@CODE_BYTES@", str(os.path.getsize(os.path.join(args.page, "porcamo.wasm"))))
    text = text.replace("<!-- @FIRST_PACKS@ -->", links)
    out = os.path.join(args.page, "index.html")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(out + ".tmp", out)


if __name__ == "__main__":
    main()
