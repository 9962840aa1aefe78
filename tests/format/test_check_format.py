"""The format check on a small tree with the root .clang-format: it passes formatted files, names a file out
of layout, and leaves build folders alone."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

CHECK, CLANG_FORMAT, STYLE = sys.argv[1:4]
del sys.argv[1:4]

FORMATTED = "namespace porcamo {\n\nint twice(int n) { return 2 * n; }\n\n}  // namespace porcamo\n"
UNFORMATTED = "namespace porcamo {\nint twice(int n)\n{\n  return 2*n;\n}\n}\n"


def run(tree):
    """Writes `tree` (path → text) beside a copy of the root .clang-format and runs the check over it."""
    with tempfile.TemporaryDirectory() as root:
        shutil.copy(STYLE, os.path.join(root, ".clang-format"))
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root, "--clang-format", CLANG_FORMAT],
                              capture_output=True, text=True)
        return done.returncode, done.stderr


class FormatCheck(unittest.TestCase):
    def test_formatted_files_pass_and_build_folders_are_left_out(self):
        status, errors = run({"rules/twice.cpp": FORMATTED, "rules/twice.h": FORMATTED,
                              "build/generated.cpp": UNFORMATTED, "build-asan/x.h": UNFORMATTED})
        self.assertEqual(status, 0, errors)

    def test_a_file_out_of_layout_fails_by_name(self):
        for path in ("scenes/play/board_view.cpp", "rules/board.h"):
            with self.subTest(path=path):
                status, errors = run({"rules/twice.cpp": FORMATTED, path: UNFORMATTED})
                self.assertEqual(status, 1)
                self.assertIn("1 file(s) not formatted", errors)
                self.assertIn("  " + path, errors)
                self.assertNotIn("twice.cpp", errors)


if __name__ == "__main__":
    unittest.main()
