"""The layer check on a small tree: it passes a clean stack and names each include against it."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = sys.argv.pop(1) if len(sys.argv) > 1 else None


def run(tree, layers):
    """Writes `tree` (path → text) and the layer description into a fresh folder and runs the check."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        description = {"root": root, "layers": {
            name: {"files": [os.path.join(root, p) for p in files], "links": links}
            for name, (files, links) in layers.items()}}
        with open(os.path.join(root, "layers.json"), "w", encoding="utf-8") as f:
            json.dump(description, f)
        done = subprocess.run([sys.executable, CHECK, os.path.join(root, "layers.json")],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


# engine ← state ← two scenes ← shell; the engine's headers are not listed (found by their folder).
TREE = {
    "engine/core.cpp": '#include "engine/core.h"\n',
    "engine/core.h": "",
    "app/state.h": '#include "engine/core.h"\n',
    "app/state.cpp": '#include "app/state.h"\n#include <vector>\n',
    "menus/title.h": '#include "app/state.h"\n',
    "menus/title.cpp": '#include "menus/title.h"\n',
    "game/play.h": '#include "app/state.h"\n',
    "game/play.cpp": '#include "game/play.h"\n#include "generated/not_here.h"\n',
    "app/shell.cpp": '#include "menus/title.h"\n#include "game/play.h"\n',
}
LAYERS = {
    "engine": (["engine/core.cpp"], []),
    "state": (["app/state.h", "app/state.cpp"], ["engine"]),
    "title": (["menus/title.h", "menus/title.cpp"], ["state"]),
    "play": (["game/play.h", "game/play.cpp"], ["state"]),
    "shell": (["app/shell.cpp"], ["title", "play", "$<LINK_ONLY:x>", ""]),
}


class LayerCheck(unittest.TestCase):
    def test_a_stack_whose_includes_follow_its_links_passes(self):
        status, errors = run(TREE, LAYERS)
        self.assertEqual(status, 0, errors)

    def test_each_include_against_the_layers_is_named_with_its_line(self):
        cases = {
            # A scene naming a sibling scene, the shared state reaching up, the engine reaching into the game.
            "game/play.cpp": ('#include "game/play.h"\n\n#include "menus/title.h"\n',
                              "game/play.cpp:3: play includes menus/title.h of title"),
            "app/state.cpp": ('#include "game/play.h"\n', "app/state.cpp:1: state includes game/play.h of play"),
            "engine/core.cpp": ('#include "app/state.h"\n', "engine/core.cpp:1: engine includes app/state.h of state"),
        }
        for path, (text, expected) in cases.items():
            with self.subTest(path=path):
                status, errors = run({**TREE, path: text}, LAYERS)
                self.assertEqual(status, 1)
                self.assertIn(expected, errors)

    def test_a_header_outside_every_layer_fails(self):
        tree = {**TREE, "menus/loose.h": "", "menus/title.cpp": '#include "menus/loose.h"\n'}
        tree["game/stray/odd.h"] = ""
        tree["game/play.cpp"] = '#include "game/stray/odd.h"\n'
        status, errors = run(tree, LAYERS)
        self.assertEqual(status, 1)
        self.assertIn("game/play.cpp:1: includes game/stray/odd.h, which belongs to no layer", errors)
        # A header in a folder of one library only belongs to it.
        self.assertNotIn("menus/loose.h", errors)

    def test_a_cycle_in_the_links_fails(self):
        layers = {**LAYERS, "state": (LAYERS["state"][0], ["engine", "shell"])}
        status, errors = run(TREE, layers)
        self.assertEqual(status, 1)
        self.assertIn("state: links itself", errors)


if __name__ == "__main__":
    unittest.main()
