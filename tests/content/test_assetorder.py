"""Tests of the load-order writer: which group a file lands in, and that a stale pattern fails the bake."""
import json
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.environ.get('PORCAMO_REPO', os.path.join(os.path.dirname(__file__), '..', '..'))
TOOL = os.path.join(REPO, 'tools', 'assetorder', 'assetorder.py')

FILES = {'Rogo/a.png': b'a' * 10, 'Rogo/deep/b.png': b'b' * 20, 'back/Title/Start0.png': b'0',
         'back/Title/Start1.png': b'11', 'back/Title/back0.png': b'x', 'sound/title.ogg': b'music',
         'icon.png': b'icon'}


def write_order(root, text):
    path = os.path.join(root, 'order.txt')
    with open(path, 'w') as f:
        f.write(text)
    return path


def run(root, order_text):
    tree = os.path.join(root, 'tree')
    for rel, data in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(tree, rel)), exist_ok=True)
        with open(os.path.join(tree, rel), 'wb') as f:
            f.write(data)
    proc = subprocess.run([sys.executable, TOOL, '--order', write_order(root, order_text), '--tree', tree],
                          capture_output=True, text=True)
    if proc.returncode != 0:
        return proc, None
    with open(os.path.join(tree, 'load-order.json')) as f:
        return proc, {g['name']: g for g in json.load(f)['groups']}


class LoadOrder(unittest.TestCase):
    def test_files_land_in_their_groups(self):
        with tempfile.TemporaryDirectory() as tmp:
            proc, groups = run(tmp, '[first]\nRogo/*\nback/Title/back0.png\n[first ja]\nback/Title/*0.png\n'
                                    '[first en]\nback/Title/*1.png\n[first zh]\nback/Title/*1.png\n'
                                    '[select]\nRogo/*/*\nRogo/a.png\n[music]\nsound/*.ogg\n')
            self.assertEqual(proc.returncode, 0, proc.stderr)
            paths = {name: [e['path'] for e in g['files']] for name, g in groups.items()}
            self.assertEqual(list(paths), ['first', 'first-ja', 'first-en', 'first-zh', 'select', 'music',
                                           'later'])
            self.assertEqual(paths['first'], ['Rogo/a.png', 'back/Title/back0.png'], '* stays in its folder; '
                             'first wins over a language')
            self.assertEqual(paths['first-ja'], ['back/Title/Start0.png'])
            self.assertEqual(paths['first-en'], ['back/Title/Start1.png'], 'languages may share a picture')
            self.assertEqual(paths['first-zh'], ['back/Title/Start1.png'])
            self.assertEqual(paths['music'], ['sound/title.ogg'])
            self.assertEqual(paths['select'], ['Rogo/deep/b.png'], 'the earlier group wins')
            self.assertEqual(paths['later'], ['icon.png'])
            self.assertEqual(groups['first']['bytes'], 11)
            self.assertEqual(groups['first-zh']['language'], 'zh')

    def test_a_list_that_went_stale_or_is_malformed_fails(self):
        for text, said in [('[first]\nRogo/gone.png\n', 'Rogo/gone.png'), ('Rogo/*\n', 'before any'),
                           ('[first]\nRogo/*\n[first]\nicon.png\n', 'twice'), ('[later]\nicon.png\n', 'no patterns'),
                           ('[Title]\nicon.png\n', 'unknown'),
                           ('[music ja]\nsound/*\n', 'no language')]:
            with self.subTest(text=text), tempfile.TemporaryDirectory() as tmp:
                proc, groups = run(tmp, text)
                self.assertNotEqual(proc.returncode, 0)
                self.assertIn(said, proc.stderr)
                self.assertFalse(os.path.exists(os.path.join(tmp, 'tree', 'load-order.json')))


if __name__ == '__main__':
    unittest.main()
