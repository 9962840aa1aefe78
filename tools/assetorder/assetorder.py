#!/usr/bin/env python3
"""Writes the asset tree's load order: load-order.json at the top of the tree, every file of the tree in one group
of assets/load-order.txt ("first", "select", "music", ...), or in one or more languages' groups of a name
("first LANG", "help LANG"), or in "later", with its size and its size gzipped (what a web server that
compresses would send). Fails when a pattern matches no file, so the list cannot go stale unnoticed.

Usage:
  assetorder.py --order assets/load-order.txt --tree ASSET_DIR
  assetorder.py --order assets/load-order.txt --check     (reads the list only: its groups, one a line)
"""
import argparse
import fnmatch
import gzip
import json
import os
import re
import sys

OUT = 'load-order.json'
LATER = 'later'


class OrderError(ValueError):
    pass


def read_order(path):
    """The groups of the list in their order: [(name, language or None, [patterns])]."""
    groups = []
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            header = re.fullmatch(r'\[([a-z]+)(?: ([a-z]{2}))?\]', line)
            if header:
                if header.group(1) == LATER:
                    raise OrderError('%s:%d: "later" is what no group holds: it takes no patterns' % (path, number))
                if header.group(1) == 'music' and header.group(2):
                    raise OrderError('%s:%d: music has no language' % (path, number))
                name = header.group(1) + ('-' + header.group(2) if header.group(2) else '')
                if any(g[0] == name for g in groups):
                    raise OrderError('%s:%d: [%s] twice' % (path, number, line[1:-1]))
                groups.append((name, header.group(2), []))
            elif line.startswith('['):
                raise OrderError('%s:%d: unknown group %s' % (path, number, line))
            elif not groups:
                raise OrderError('%s:%d: a pattern before any [group]' % (path, number))
            else:
                groups[-1][2].append(line)
    return groups


def matches(pattern, path):
    # `*` and `?` stay within one folder, as in a shell.
    regex = fnmatch.translate(pattern).replace('.*', '[^/]*').replace('(?s:.)', '[^/]')
    return re.match(regex, path) is not None


def tree_files(tree):
    out = []
    for root, dirs, files in os.walk(tree):
        dirs.sort()
        for name in sorted(files):
            rel = os.path.relpath(os.path.join(root, name), tree).replace(os.sep, '/')
            if rel != OUT:
                out.append(rel)
    return out


def order(groups, tree):
    """A file matched by a group of no language goes to the first such group that matches it; else to every
    language's group that matches it (languages may share a picture); else to "later"."""
    files = tree_files(tree)
    placed = {name: [] for name, _, _ in groups}
    placed[LATER] = []
    used = set()
    for path in files:
        hits = []
        for name, _, patterns in groups:
            for pattern in patterns:
                if matches(pattern, path):
                    used.add((name, pattern))
                    if name not in hits:
                        hits.append(name)
        common = [name for name in hits if '-' not in name]
        homes = common[:1] or hits or [LATER]
        for home in homes:
            placed[home].append(path)
    unused = ['[%s] %s' % (name, p) for name, _, patterns in groups for p in patterns if (name, p) not in used]
    if unused:
        raise OrderError('patterns that match no file of the tree: ' + ', '.join(unused))
    result = []
    for name, language, _ in groups + [(LATER, None, None)]:
        entries = []
        for path in placed[name]:
            with open(os.path.join(tree, path), 'rb') as f:
                data = f.read()
            entries.append({'path': path, 'bytes': len(data), 'gzipBytes': len(gzip.compress(data, 9, mtime=0))})
        group = {'name': name}
        if language:
            group['language'] = language
        group['bytes'] = sum(e['bytes'] for e in entries)
        group['gzipBytes'] = sum(e['gzipBytes'] for e in entries)
        group['files'] = entries
        result.append(group)
    return result


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument('--order', required=True)
    ap.add_argument('--tree')
    ap.add_argument('--check', action='store_true')
    args = ap.parse_args()
    try:
        groups = read_order(args.order)
        if args.check:
            print('\n'.join(name for name, _, _ in groups))
            return 0
        if not args.tree:
            ap.error('--tree is needed to write the load order')
        doc = {'about': 'Groups of the asset tree in the order a web page fetches them: see '
                        'docs/asset-load-order.md. Paths are relative to the tree.',
               'groups': order(groups, args.tree)}
    except (OrderError, OSError) as e:
        raise SystemExit('assetorder: %s' % e)
    tmp = os.path.join(args.tree, OUT + '.tmp')
    with open(tmp, 'w', encoding='utf-8') as f:
        json.dump(doc, f, indent=1)
        f.write('\n')
    os.replace(tmp, os.path.join(args.tree, OUT))
    return 0


if __name__ == '__main__':
    sys.exit(main())
