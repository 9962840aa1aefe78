#!/usr/bin/env python3
"""What each library and each of our layers weighs in the page's wasm.

Links the page once more with the web build's own link command, into a scratch folder, keeping the functions'
names (--profiling-funcs) and tracing the linker's inputs. Each function of the code section is then put to
the library or the source folder whose object defines its name (the archives' and objects' symbol tables), and
the bodies are summed by group, raw and gzipped (each group's bodies gzipped together, so the figures add up
to about the whole code section's gzipped size; gzip of the whole wasm shares some matches across groups).

Usage: wasm_size_report.py [--build build-web] [--keep DIR] [--json FILE]
"""
import argparse
import gzip
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
from collections import defaultdict


def leb(data, pos):
    result = shift = 0
    while True:
        byte = data[pos]
        pos += 1
        result |= (byte & 0x7F) << shift
        shift += 7
        if byte < 0x80:
            return result, pos


def read_name(data, pos):
    n, pos = leb(data, pos)
    return data[pos:pos + n].decode("utf-8", "replace"), pos + n


def parse_wasm(data):
    """The module's sections' sizes, its function bodies (index, bytes) and the name section's names."""
    if data[:4] != b"\0asm":
        raise ValueError("not a wasm module")
    pos = 8
    sections = []
    imported_functions = 0
    bodies = []
    names = {}
    while pos < len(data):
        sid = data[pos]
        size, start = leb(data, pos + 1)
        end = start + size
        label = {1: "type", 2: "import", 3: "function", 5: "memory", 6: "global", 7: "export", 9: "elem",
                 10: "code", 11: "data", 12: "datacount"}.get(sid, str(sid))
        if sid == 0:
            custom, p = read_name(data, start)
            label = "custom " + custom
            if custom == "name":
                while p < end:
                    sub = data[p]
                    sub_size, q = leb(data, p + 1)
                    if sub == 1:
                        count, r = leb(data, q)
                        for _ in range(count):
                            index, r = leb(data, r)
                            names[index], r = read_name(data, r)
                    p = q + sub_size
        elif sid == 2:
            count, p = leb(data, start)
            for _ in range(count):
                _, p = read_name(data, p)
                _, p = read_name(data, p)
                kind = data[p]
                p += 1
                if kind == 0:
                    _, p = leb(data, p)
                    imported_functions += 1
                elif kind == 1:
                    p += 1
                    flags, p = leb(data, p)
                    _, p = leb(data, p)
                    if flags & 1:
                        _, p = leb(data, p)
                elif kind == 2:
                    flags, p = leb(data, p)
                    _, p = leb(data, p)
                    if flags & 1:
                        _, p = leb(data, p)
                elif kind == 3:
                    p += 2
                else:
                    raise ValueError("unknown import kind %d" % kind)
        elif sid == 10:
            count, p = leb(data, start)
            for i in range(count):
                body_size, q = leb(data, p)
                bodies.append((imported_functions + i, data[p:q + body_size]))
                p = q + body_size
        sections.append((label, end - pos))
        pos = end
    return sections, bodies, names


def group_of_input(path, build, runtime):
    """The report's group for one linker input: our source folder, emscripten's runtime (its cache), or else a
    web library (tools/web/build-deps.sh's)."""
    path = os.path.realpath(path)
    if path.startswith(build + os.sep):
        rel = os.path.relpath(path, build)
        folder = rel.split("/CMakeFiles/")[0]
        return "ours: " + (os.path.dirname(folder) if folder.endswith(".a") else folder)
    base = os.path.basename(path)
    if not path.startswith(runtime + os.sep):
        return "lib: " + re.sub(r"^lib|\.a$", "", base)
    name = re.sub(r"\.a$", "", base)
    # emscripten's variants of one library (libc++-noexcept, libGL-webgl2 ...) are one library here.
    name = re.sub(r"-(mt|noexcept|except|debug|emu|webgl2|ofb|full_es3|asan|ww|optz|nocatch)\b", "", name)
    return "runtime: " + re.sub(r"^lib", "", name)


def symbol_groups(inputs, build, runtime):
    """Function name (demangled) -> group, from the symbol tables of the inputs the linker read."""
    by_file = defaultdict(set)
    for item in inputs:
        m = re.match(r"^(.*\.a)\((.*)\)$", item)
        if m:
            by_file[m.group(1)].add(m.group(2))
        else:
            by_file[item].add(None)
    groups = {}
    for path, members in by_file.items():
        group = group_of_input(path, build, runtime)
        out = subprocess.run(["emnm", "-C", "--defined-only", path], capture_output=True, text=True).stdout
        member = None
        for line in out.splitlines():
            if line.endswith(":") and not line.startswith(" "):
                member = line[:-1]
                continue
            parts = line.split(None, 2)
            if len(parts) < 2:
                continue
            kind, name = (parts[1], parts[2]) if len(parts) == 3 else (parts[0], parts[1])
            if kind not in "TtWw":
                continue
            if None not in members and member not in members:
                continue
            groups.setdefault(name, group)
    return groups


def link_named(build, scratch):
    """Relinks the page with its own link command, names kept, into scratch; returns the linker's inputs."""
    link_dir = os.path.join(build, "web")
    link_txt = os.path.join(link_dir, "CMakeFiles", "porcamo_page.dir", "link.txt")
    with open(link_txt) as f:
        args = shlex.split(f.read().strip())
    out = os.path.join(scratch, "porcamo.js")
    i = args.index("-o")
    args[i + 1] = out
    args += ["--profiling-funcs", "-Wl,--trace"]
    env = dict(os.environ, EMSDK_PYTHON=os.environ.get("EMSDK_PYTHON", "/usr/bin/python3"),
               NODE_PATH=os.environ.get("NODE_PATH", "/usr/share/nodejs"))
    # Response files (@objects1) are relative to the link folder.
    run = subprocess.run(args, cwd=link_dir, env=env, capture_output=True, text=True)
    if run.returncode != 0:
        sys.stderr.write(run.stderr)
        raise SystemExit("the page's link with names failed")
    inputs = []
    for line in (run.stdout + run.stderr).splitlines():
        line = line.strip()
        if line.endswith(".o") or line.endswith(".o)") or line.endswith(".a"):
            path = line
            if not path.startswith("/"):
                path = os.path.join(link_dir, path)
            inputs.append(path)
    return os.path.join(scratch, "porcamo.wasm"), inputs


def kb(n):
    return "%.1f" % (n / 1000)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--build", default="build-web", help="the web build folder (cmake --preset web)")
    ap.add_argument("--keep", help="keep the named wasm in this folder")
    ap.add_argument("--json", help="write the figures as JSON")
    args = ap.parse_args()
    build = os.path.realpath(args.build)
    runtime = os.path.realpath(subprocess.run(["em-config", "CACHE"], capture_output=True, text=True,
                                              check=True).stdout.strip())

    shipped = os.path.join(build, "page", "porcamo.wasm")
    with open(shipped, "rb") as f:
        shipped_bytes = f.read()
    with open(os.path.join(build, "page", "porcamo.js"), "rb") as f:
        js_bytes = f.read()

    scratch = args.keep or tempfile.mkdtemp(prefix="wasm-size-")
    os.makedirs(scratch, exist_ok=True)
    named, inputs = link_named(build, scratch)
    with open(named, "rb") as f:
        data = f.read()
    sections, bodies, names = parse_wasm(data)
    groups = symbol_groups(inputs, build, runtime)

    raw = defaultdict(int)
    parts = defaultdict(list)
    count = defaultdict(int)
    for index, body in bodies:
        name = names.get(index, "")
        group = groups.get(name)
        if group is None:
            # Names the optimiser made: merged copies, legalisation stubs, emscripten's own glue.
            group = "other (optimiser's merged functions, glue)"
        raw[group] += len(body)
        parts[group].append(body)
        count[group] += 1
    gz = {g: len(gzip.compress(b"".join(parts[g]), 9)) for g in raw}

    code_total = sum(raw.values())
    print("page: porcamo.wasm %s KB raw, %s KB gzipped; porcamo.js %s KB raw, %s KB gzipped" % (
        kb(len(shipped_bytes)), kb(len(gzip.compress(shipped_bytes, 9))), kb(len(js_bytes)),
        kb(len(gzip.compress(js_bytes, 9)))))
    print("sections of the named build (%s KB; its name section is not shipped):" % kb(len(data)))
    for label, size in sections:
        if size >= 1000:
            print("  %-22s %9s KB" % (label, kb(size)))
    print()
    print("| group | functions | code KB | code KB gzipped | share of the code |")
    print("|---|---|---|---|---|")
    for group in sorted(raw, key=lambda g: -gz[g]):
        print("| %s | %d | %s | %s | %.1f %% |" % (group, count[group], kb(raw[group]), kb(gz[group]),
                                                100.0 * raw[group] / code_total))
    print("| all code | %d | %s | %s | |" % (len(bodies), kb(code_total), kb(sum(gz.values()))))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"wasm": len(shipped_bytes), "wasm_gz": len(gzip.compress(shipped_bytes, 9)),
                       "js": len(js_bytes), "js_gz": len(gzip.compress(js_bytes, 9)),
                       "sections": sections, "groups": {g: {"functions": count[g], "raw": raw[g], "gz": gz[g]}
                                                         for g in raw}}, f, indent=1)


if __name__ == "__main__":
    main()
