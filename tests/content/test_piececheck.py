"""Tests of the check that keeps the pieces apart without colour: hue alone must not pass, and the
simulations must leave greys grey (a mistyped matrix would not)."""
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.environ.get('PORCAMO_REPO', os.path.join(os.path.dirname(__file__), '..', '..'))
TOOL = os.path.join(REPO, 'tools', 'piececheck')
sys.path.insert(0, TOOL)

import vision  # noqa: E402

# Five flat pieces, each its own shape and grey; draw arguments for ImageMagick on an 88 x 88 picture.
SHAPES = ['rectangle 6,24 82,64', 'circle 44,44 44,6', 'polygon 44,4 84,84 4,84', 'rectangle 28,4 60,84',
          'polygon 44,2 86,44 44,86 2,44']
GREYS = ['#202020', '#777777', '#aaaaaa', '#e2e2e2', '#4a4a4a']


def bake(root, pieces):
    for k, (shape, colour) in enumerate(pieces):
        folder = os.path.join(root, 'back', 'Animation', 'sushi%d' % k)
        os.makedirs(folder)
        subprocess.run(['convert', '-size', '88x88', 'xc:none', '-fill', colour, '-draw', shape,
                        os.path.join(folder, 'sushi%d_body.png' % k)], check=True)


def check(root, report):
    return subprocess.run([sys.executable, os.path.join(TOOL, 'piececheck.py'), root, '--report', report],
                          capture_output=True, text=True)


class PieceCheck(unittest.TestCase):
    def test_pieces_apart_in_shape_and_lightness_pass_and_leave_the_table(self):
        with tempfile.TemporaryDirectory() as tmp:
            bake(tmp, list(zip(SHAPES, GREYS)))
            report = os.path.join(tmp, 'cache', 'table.md')
            run = check(tmp, report)
            self.assertEqual(run.returncode, 0, run.stderr)
            with open(report, encoding='utf-8') as f:
                table = f.read()
            for view in vision.VIEWS:
                self.assertIn('| %s |' % view, table)

    def test_a_pair_told_apart_by_hue_alone_fails_and_removes_the_old_table(self):
        # A dark red and a dark green of the same luminance, drawn the same shape: only the hue differs.
        pieces = list(zip(SHAPES, GREYS))
        pieces[0] = (SHAPES[0], '#701010')
        pieces[4] = (SHAPES[0], '#104110')
        with tempfile.TemporaryDirectory() as tmp:
            bake(tmp, pieces)
            report = os.path.join(tmp, 'table.md')
            with open(report, 'w') as f:
                f.write('an earlier pass\n')
            run = check(tmp, report)
            self.assertEqual(run.returncode, 1)
            self.assertFalse(os.path.exists(report))
            failed = [line.strip() for line in run.stderr.splitlines() if line.startswith('  ')]
            self.assertIn('0 tuna / 4 shrimp under greyscale', '\n'.join(failed))
            self.assertIn('0 tuna / 4 shrimp: outline 0.000', '\n'.join(failed))
            self.assertTrue(all(line.startswith('0 tuna / 4 shrimp') for line in failed), failed)

    def test_every_simulation_keeps_greys_grey(self):
        for view in vision.VIEWS:
            for v in range(0, 256, 17):
                self.assertAlmostEqual(vision.lightness(view, (v, v, v)), vision.lightness('greyscale', (v, v, v)),
                                       delta=0.5, msg='%s of grey %d' % (view, v))

    def test_red_and_green_meet_under_the_red_green_blindnesses_only(self):
        # A protanope or deuteranope loses most of the red-green axis; a tritanope keeps it.
        red, green = (200, 60, 40), (90, 120, 40)

        def apart(view):
            a, b = (vision.simulate_linear(view, c) if view else vision.to_linear(c) for c in (red, green))
            return sum(abs(x - y) for x, y in zip(a, b))
        self.assertLess(apart('protanopia'), apart(None) / 4)
        self.assertLess(apart('deuteranopia'), apart(None) / 4)
        self.assertGreater(apart('tritanopia'), apart(None))

if __name__ == '__main__':
    unittest.main()
