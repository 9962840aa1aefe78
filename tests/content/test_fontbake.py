"""Tests of the font bake: which characters it collects from C++ sources, and that a text the font cannot draw
fails the bake by name while one it can is kept (and only the collected characters are)."""
import os
import subprocess
import sys
import tempfile
import unittest

REPO = os.environ.get('PORCAMO_REPO', os.path.join(os.path.dirname(__file__), '..', '..'))
TOOL = os.path.join(REPO, 'tools', 'fontbake')
FONT = os.environ.get('PORCAMO_FONT_SOURCE', '/usr/share/fonts/truetype/migmix/migu-1p-bold.ttf')
sys.path.insert(0, TOOL)

import label_texts  # noqa: E402


class Literals(unittest.TestCase):
    def test_literals_are_decoded_and_comments_and_characters_skipped(self):
        cases = [
            ('f("進行状況");', ['進行状況']),
            ('// "not drawn"\nf("a"); /* "nor" */', ['a']),
            ('f(u8"x\\u00e9\\x41\\101\\n\\"\\\\");', ['xéAA\n"\\']),
            ('auto r = R"tag(a"b)" c)tag";', ['a"b)" c']),
            ('auto r = u8R"(ペ)";', ['ペ']),
            ('char c = \'"\'; char d = \'\\\'\'; f("b");', ['b']),
            ('int n = 1\'000\'000; f("c");', ['c']),
            ('#include "engine/render/label.h"', ['engine/render/label.h']),
        ]
        for source, want in cases:
            with self.subTest(source=source):
                self.assertEqual(label_texts.string_literals(source), want)

    def test_broken_sources_are_errors_not_guesses(self):
        for source in ['f("open', 'f("a\\q")', '/* open', 'R"x(never closed']:
            with self.subTest(source=source):
                with self.assertRaises(label_texts.SourceError):
                    label_texts.string_literals(source)

    def test_the_game_texts_are_collected(self):
        chars = label_texts.label_characters(REPO)
        for text in ['進行状況を保存できません', '当前无法保存数据', 'Progress is not being saved', ' / 5 ページ',
                     'もうクリアできません。', '此局无法完成了。重新开始吧！',
                     '0123456789']:
            self.assertTrue(set(text) <= chars, text)
        self.assertNotIn('−', chars, 'comments are not collected')


def fixture_repo(root, text):
    for other in label_texts.LABEL_FOLDERS:
        os.makedirs(os.path.join(root, other))
    folder = os.path.join(root, 'scenes', 'demo')
    os.makedirs(folder)
    with open(os.path.join(folder, 'demo.cpp'), 'w', encoding='utf-8') as f:
        f.write('// A label: "−" in a comment is not drawn.\nauto l = make("%s");\n' % text)


def bake(repo, out):
    licence = os.path.join(repo, 'LICENCE')
    with open(licence, 'w') as f:
        f.write('licence\n')
    return subprocess.run([sys.executable, os.path.join(TOOL, 'fontbake.py'), '--repo', repo, '--source', FONT,
                           '--licence', licence, '--out', out], capture_output=True, text=True)


@unittest.skipUnless(os.path.isfile(FONT), 'the source font is missing: run ./setup')
class Bake(unittest.TestCase):
    def test_a_text_the_font_can_draw_is_kept_and_little_else(self):
        from fontTools.ttLib import TTFont
        with tempfile.TemporaryDirectory() as tmp:
            fixture_repo(tmp, '猫の寿司')
            run = bake(tmp, os.path.join(tmp, 'out'))
            self.assertEqual(run.returncode, 0, run.stderr)
            font = TTFont(os.path.join(tmp, 'out', 'Font', 'nikumaru.otf'))
            cmap = font.getBestCmap()
            self.assertTrue(all(ord(c) in cmap for c in '猫の寿司0123456789 /'))
            self.assertNotIn(ord('犬'), cmap)
            self.assertNotIn(ord('−'), cmap)
            self.assertEqual(font['name'].getDebugName(1), 'Porcamo Label')
            names = ' '.join(r.toUnicode() for r in font['name'].names if r.nameID in (1, 3, 4, 6))
            self.assertNotIn('Migu', names, 'a derived font may not carry the original name')
            for kept in ('LICENSE-migmix.txt', 'ABOUT-font.txt'):
                self.assertTrue(os.path.isfile(os.path.join(tmp, 'out', 'Font', kept)), kept)

    def test_a_text_the_font_cannot_draw_fails_the_bake_by_name(self):
        with tempfile.TemporaryDirectory() as tmp:
            fixture_repo(tmp, 'ok \\U0001F600')
            out = os.path.join(tmp, 'out')
            run = bake(tmp, out)
            self.assertNotEqual(run.returncode, 0)
            self.assertIn('U+1F600', run.stderr)
            self.assertFalse(os.path.exists(os.path.join(out, 'Font', 'nikumaru.otf')), 'no font half made')


if __name__ == '__main__':
    unittest.main()
