#!/usr/bin/env python3
"""Fails when a C++ file of the tree differs from the root .clang-format's layout.

Runs `clang-format --dry-run -Werror` over every .cpp and .h under the given root, leaving out build folders
(build*/ at the root) and hidden folders; clang-format names each file and line that would change. Fix with
`clang-format -i FILE`.
"""
import argparse
import os
import subprocess
import sys

SUFFIXES = (".cpp", ".h")


def sources(root):
    found = []
    for folder, dirs, files in os.walk(root):
        top = os.path.samefile(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (top and d.startswith("build")))
        found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(SUFFIXES)]
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("root", help="the source tree (its .clang-format is the style)")
    parser.add_argument("--clang-format", default="clang-format", help="the clang-format to run")
    args = parser.parse_args()
    files = sources(args.root)
    if not files:
        print(f"no C++ files under {args.root}", file=sys.stderr)
        return 1
    try:
        done = subprocess.run([args.clang_format, "--dry-run", "-Werror", "--style=file", *files],
                              capture_output=True, text=True)
    except OSError as e:
        print(f"cannot run {args.clang_format}: {e.strerror} (./setup installs clang-format)", file=sys.stderr)
        return 1
    if done.returncode != 0:
        sys.stderr.write(done.stderr)
        unformatted = sorted({line.split(":", 1)[0] for line in done.stderr.splitlines()
                              if "[-Wclang-format-violations]" in line})
        print(f"{len(unformatted)} file(s) not formatted (clang-format -i FILE):", file=sys.stderr)
        for f in unformatted:
            print("  " + os.path.relpath(f, args.root), file=sys.stderr)
        return 1
    print(f"{len(files)} C++ files formatted")
    return 0


if __name__ == "__main__":
    sys.exit(main())
