"""The layer check on a copy of the real tree: the copy passes as it is, and an include planted in any layer's
file, of a header of a layer that file's library does not reach, fails the check on that line."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, LAYERS = sys.argv[1:3]
del sys.argv[1:3]
# The check's own walk over the links, so the test plants against the same idea of what a layer reaches.
sys.path.insert(0, os.path.dirname(os.path.abspath(CHECK)))
from check_layers import reach  # noqa: E402


class PlantedIncludes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(LAYERS, encoding="utf-8") as f:
            real = json.load(f)
        root = os.path.realpath(real["root"])
        cls.work = tempfile.mkdtemp(prefix="porcamo-layers-")
        cls.copy = os.path.join(cls.work, "tree")
        # Every folder that holds a layer's file, with all its headers and sources: unlisted headers belong to
        # the library of their folder, so they come too.
        folders = {os.path.dirname(os.path.realpath(p)) for layer in real["layers"].values()
                   for p in layer["files"] if p}
        for folder in folders:
            target = os.path.join(cls.copy, os.path.relpath(folder, root))
            os.makedirs(target, exist_ok=True)
            for name in os.listdir(folder):
                if name.endswith((".h", ".cpp")):
                    shutil.copy(os.path.join(folder, name), target)
        cls.layers = {}
        for name, layer in real["layers"].items():
            files = [os.path.relpath(os.path.realpath(p), root) for p in layer["files"] if p]
            cls.layers[name] = {"files": files, "links": [l for l in layer["links"] if l]}
        description = {"root": cls.copy, "layers": {
            name: {"files": [os.path.join(cls.copy, p) for p in layer["files"]], "links": layer["links"]}
            for name, layer in cls.layers.items()}}
        cls.description = os.path.join(cls.work, "layers.json")
        with open(cls.description, "w", encoding="utf-8") as f:
            json.dump(description, f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def check(self):
        done = subprocess.run([sys.executable, CHECK, self.description], capture_output=True, text=True)
        return done.returncode, done.stderr

    def test_the_copy_of_the_real_tree_passes(self):
        status, errors = self.check()
        self.assertEqual(status, 0, errors)
        self.assertGreaterEqual(len(self.layers), 10, "the build described too few layers to mean anything")

    def test_an_include_of_a_layer_not_linked_fails_in_every_layer(self):
        # Per layer, in its first source, after the file's own includes: a header of the highest layer it does
        # not reach (the shell, for most) and one of the lowest (the engine for the rules, a sibling for a
        # scene), each planted alone.
        order = sorted(self.layers, key=lambda n: len(reach(self.layers, n)))
        planted = 0
        for name in order:
            sources = [p for p in self.layers[name]["files"] if p.endswith(".cpp")]
            allowed = reach(self.layers, name) | {name}
            others = [n for n in order if n not in allowed and any(p.endswith(".h") for p in self.layers[n]["files"])]
            if not sources or not others:
                continue  # the top layer reaches all the others
            for other in dict.fromkeys([others[-1], others[0]]):
                header = next(p for p in self.layers[other]["files"] if p.endswith(".h"))
                with self.subTest(layer=name, includes=header):
                    line, status, errors = self.plant(sources[0], header)
                    self.assertEqual(status, 1, f"{sources[0]} including {header} passed the check")
                    self.assertIn(f"{sources[0]}:{line}: {name} includes {header} of {other}", errors)
                    planted += 1
        self.assertGreaterEqual(planted, len(self.layers))

    def plant(self, source, header):
        """Runs the check with `#include "header"` after the last include of `source`; returns the planted
        line's number and the check's status and errors. The file is restored afterwards."""
        path = os.path.join(self.copy, source)
        with open(path, encoding="utf-8") as f:
            lines = f.readlines()
        last = max((i for i, l in enumerate(lines) if l.lstrip().startswith("#include")), default=-1)
        try:
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(lines[:last + 1] + [f'#include "{header}"\n'] + lines[last + 1:])
            status, errors = self.check()
        finally:
            with open(path, "w", encoding="utf-8") as f:
                f.writelines(lines)
        return last + 2, status, errors

if __name__ == "__main__":
    unittest.main()
