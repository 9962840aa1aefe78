#!/usr/bin/env python3
"""Fails when a file includes a header of a layer that its own library does not link.

Reads the layer description the build writes (each library's files and the libraries it links) and checks
every quoted #include of every file: the header must belong to the same library or to one that library
reaches through its links. A project header that belongs to no library is an error too, so nothing slips
between the layers. A header not listed by any library belongs to the library whose sources share its folder.
"""
import argparse
import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def load(path):
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    root = os.path.realpath(data["root"])
    layers = {}
    for name, layer in data["layers"].items():
        files = [os.path.realpath(os.path.join(root, p)) for p in layer["files"] if p]
        links = [l for l in layer["links"] if l]
        layers[name] = {"files": files, "links": links}
    return root, layers


def reach(layers, name):
    """Every library that `name` links, directly or through others (links outside the layers ignored)."""
    seen, todo = set(), [name]
    while todo:
        for link in layers[todo.pop()]["links"]:
            if link in layers and link not in seen:
                seen.add(link)
                todo.append(link)
    return seen


def owners(layers):
    by_file, by_folder = {}, {}
    for name, layer in layers.items():
        for f in layer["files"]:
            by_file[f] = name
            by_folder.setdefault(os.path.dirname(f), set()).add(name)
    return by_file, by_folder


def owner_of(path, by_file, by_folder):
    if path in by_file:
        return by_file[path]
    folder = by_folder.get(os.path.dirname(path), set())
    return next(iter(folder)) if len(folder) == 1 else None


def check(root, layers):
    errors = []
    by_file, by_folder = owners(layers)
    for name in sorted(layers):
        if name in reach(layers, name):
            errors.append(f"{name}: links itself through its own links (a cycle)")
        allowed = reach(layers, name) | {name}
        for source in layers[name]["files"]:
            rel = os.path.relpath(source, root)
            try:
                with open(source, encoding="utf-8") as f:
                    lines = f.readlines()
            except OSError as e:
                errors.append(f"{rel}: cannot read: {e.strerror}")
                continue
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                candidates = [os.path.join(root, m.group(1)), os.path.join(os.path.dirname(source), m.group(1))]
                target = next((os.path.realpath(c) for c in candidates if os.path.isfile(c)), None)
                if target is None or not target.startswith(root + os.sep):
                    continue  # not a header of this tree (a generated or outside file)
                header = os.path.relpath(target, root)
                owner = owner_of(target, by_file, by_folder)
                if owner is None:
                    errors.append(f"{rel}:{number}: includes {header}, which belongs to no layer")
                elif owner not in allowed:
                    errors.append(f"{rel}:{number}: {name} includes {header} of {owner}, which it does not link")
    return errors


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("layers", help="the layer description written by the build")
    args = parser.parse_args()
    root, layers = load(args.layers)
    errors = check(root, layers)
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"{len(errors)} include(s) against the layers", file=sys.stderr)
        return 1
    print(f"{len(layers)} layers, every include follows their links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
