"""Tests of the animation baker's translation into the armature format, and of the armature check."""
import os
import struct
import sys
import tempfile
import unittest
import zlib

REPO = os.environ.get('PORCAMO_REPO', os.path.join(os.path.dirname(__file__), '..', '..'))
sys.path.insert(0, os.path.join(REPO, 'tools', 'animbake'))

import animbake  # noqa: E402
import check_armatures  # noqa: E402

# picture -> (centre x, centre y (y down), width, height), as svg_frame reads them from a viewBox
FRAMES = {'body.png': (0.0, 0.0, 20.0, 20.0), 'eye.png': (4.0, -6.0, 4.0, 4.0), 'spark.png': (0.0, 0.0, 4.0, 4.0)}


def description(tracks=None, bones=None, bounds=(20, 20), **movement):
    mov = {'name': 'Idle', 'duration': 12, 'loop': True, 'tracks': tracks or {}}
    mov.update(movement)
    return {'_source': 'test.json', 'file': 'x/x.ExportJson', 'pictures': {},
            'armature': {'name': 'x', 'bounds': list(bounds), 'movements': [mov], 'bones': bones or [
                {'name': 'root', 'at': [0, -10]},
                {'name': 'body', 'parent': 'root', 'displays': ['body.png']},
                {'name': 'eye', 'parent': 'body', 'displays': ['eye.png']},
                {'name': 'spark', 'parent': 'body', 'at': [-5, 5], 'displays': ['spark.png'], 'hidden': True}]}}


def keys_of(doc, bone, movement=0):
    return doc['armatures'][0]['movements'][movement]['bones'][bone]


class BakeTranslation(unittest.TestCase):
    def test_bones_are_placed_relative_to_their_parents_from_the_picture_frames(self):
        bones = {b['name']: b for b in animbake.build(description(), FRAMES)['armatures'][0]['bones']}
        self.assertEqual((bones['body']['x'], bones['body']['y']), (0, 10))  # picture centre minus the root
        self.assertEqual((bones['eye']['x'], bones['eye']['y']), (4, 6))  # SVG y down becomes y up
        self.assertEqual((bones['spark']['x'], bones['spark']['y']), (-5, 5))

    def test_every_keyframe_carries_every_keyed_property_of_its_bone(self):
        # Properties keyed at different frames: a missing field would fall back to the bind pose in the
        # player, so the baker must fill in each track's own value at every frame of the bone.
        doc = animbake.build(description({'body.y': [[0, 0], [10, 4]], 'body.rotation': [[5, 90]],
                                          'eye.display': [[0, 0], [6, -1]]}), FRAMES)
        body = keys_of(doc, 'body')
        self.assertEqual([k['frame'] for k in body], [0, 5, 10])
        self.assertEqual([(k['y'], k['rotation']) for k in body], [(10, 90), (12, 90), (14, 90)])
        self.assertEqual(keys_of(doc, 'eye'), [{'frame': 0, 'display': 0}, {'frame': 6, 'display': -1}])

    def test_an_eased_segment_is_sampled_and_follows_its_curve(self):
        doc = animbake.build(description({'root.scaleX': [[0, 1], [9, 2, 'inout']]}), FRAMES)
        root = keys_of(doc, 'root')
        self.assertEqual([k['frame'] for k in root], [0, 3, 6, 9])
        self.assertEqual([k['scaleX'] for k in root], [1, 1.25, 1.75, 2])

    def test_a_hidden_bone_is_hidden_unless_the_movement_shows_it(self):
        plain = animbake.build(description(), FRAMES)
        self.assertEqual(keys_of(plain, 'spark'), [{'frame': 0, 'display': -1}])
        shown = animbake.build(description({'spark.display': [[0, -1], [4, 0]]}), FRAMES)
        self.assertEqual(keys_of(shown, 'spark'), [{'frame': 0, 'display': -1}, {'frame': 4, 'display': 0}])

    def test_bad_descriptions_are_refused_with_the_reason(self):
        cases = [
            ('off-centre box', description(bounds=(22, 22)), 'is not the 22 x 22 box'),
            ('unknown bone', description({'tail.rotation': [[0, 1]]}), 'unknown track "tail.rotation"'),
            ('unknown property', description({'body.skew': [[0, 1]]}), 'unknown track "body.skew"'),
            ('frames out of order', description({'body.x': [[6, 0], [2, 1]]}), 'increasing frames'),
            ('frame past the end', description({'body.x': [[0, 0], [13, 1]]}), 'within 0 … 12'),
            ('parent not yet defined', description(bones=[{'name': 'a', 'parent': 'b', 'displays': ['body.png']}]),
             'not an earlier bone'),
        ]
        for label, desc, message in cases:
            with self.subTest(label):
                with self.assertRaises(animbake.BakeError) as caught:
                    animbake.build(desc, FRAMES)
                self.assertIn(message, str(caught.exception))

    def test_variants_substitute_names_and_keep_numbers_typed(self):
        with tempfile.TemporaryDirectory() as src:
            with open(os.path.join(src, 'a.json'), 'w') as f:
                f.write('{"variants": [{"K": "0", "D": 72}, {"K": "1", "D": 60}], "file": "s{K}/s{K}.ExportJson",'
                        ' "armature": {"name": "sushi{K}", "movements": [{"name": "Normal{K}", "duration": "{D}"}]}}')
            descs = animbake.load_descriptions(src)
            self.assertEqual([(d['armature']['name'], d['armature']['movements'][0]['duration']) for d in descs],
                             [('sushi0', 72), ('sushi1', 60)])
            with open(os.path.join(src, 'b.json'), 'w') as f:
                f.write('{"file": "s0/s0.ExportJson", "armature": {"name": "other"}}')
            with self.assertRaisesRegex(animbake.BakeError, 'also made by'):
                animbake.load_descriptions(src)


def write_png(path, width, height):
    """A valid 1-bit PNG of the given size (the check reads only the header)."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    rows = b''.join(b'\x00' + b'\x00' * ((width + 7) // 8) for _ in range(height))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 1, 0, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(rows)) + chunk(b'IEND', b''))


class ArmatureCheck(unittest.TestCase):
    """The check must notice what would break the game: it is the only thing that reads the baked files."""

    def problems(self, rel, armature, pictures=(('p.png', 88, 88),)):
        with tempfile.TemporaryDirectory() as tree:
            folder = os.path.join(tree, os.path.dirname(rel))
            os.makedirs(folder)
            for name, w, h in pictures:
                write_png(os.path.join(folder, name), w, h)
            doc = {'format': 'porcamo-armature', 'version': 1, 'frameRate': 60, 'armatures': [armature]}
            found = []
            good = check_armatures.check_format(rel, doc, tree, found)
            if good:
                check_armatures.check_game_needs(rel, check_armatures.GAME[rel], good, tree, found)
            return found

    def cat(self, **changes):
        moves = {'Normal': (150, True), 'Mogu': (16, True), 'Gokun': (27, False), 'Aruku': (20, True),
                 'Nun': (15, False), 'Nunnormal': (150, True)}
        moves.update(changes)
        return {'name': 'Nekodassyutu', 'bones': [{'name': 'body', 'displays': ['p.png']}],
                'movements': [{'name': n, 'duration': d, 'loop': loop, 'bones': {}} for n, (d, loop) in moves.items()]}

    def test_a_sound_cat_passes(self):
        self.assertEqual(self.problems('back/Animation/Nekodassyutu/Nekodassyutu.ExportJson', self.cat()), [])

    def test_faults_that_break_the_game_are_reported(self):
        cat_file = 'back/Animation/Nekodassyutu/Nekodassyutu.ExportJson'
        logo = {'name': 'Rogo', 'bones': [{'name': 'paw', 'displays': ['p.png']}],
                'movements': [{'name': 'Rogo', 'duration': 120, 'loop': False, 'bones': {},
                               'events': [{'frame': 30, 'name': 'flash'}]}]}
        missing_picture = self.cat()
        missing_picture['bones'][0]['displays'] = ['gone.png']
        bad_display = self.cat()
        bad_display['movements'][0]['bones'] = {'body': [{'frame': 0, 'display': 1}]}
        cases = [
            ('swallow outlasts its slot', cat_file, self.cat(Gokun=(30, False)), 'more than 0.46 s'),
            ('pop-up loops', cat_file, self.cat(Nun=(15, True)), '"Nun" must play once'),
            ('movement missing', cat_file, {**self.cat(), 'movements': self.cat()['movements'][1:]},
             'no movement "Normal"'),
            ('picture missing', cat_file, missing_picture, 'picture "gone.png" not found'),
            ('display out of range', cat_file, bad_display, 'display 1 out of range'),
            ('logo raises a frame event', 'Rogo/Rogo.ExportJson', logo, 'must raise no frame events'),
        ]
        for label, rel, armature, message in cases:
            with self.subTest(label):
                self.assertTrue(any(message in p for p in self.problems(rel, armature)),
                                f'{message!r} not in {self.problems(rel, armature)}')

    def test_a_piece_box_that_spills_into_the_next_cell_is_reported(self):
        found = self.problems('back/Animation/Nekodassyutu/Nekodassyutu.ExportJson', self.cat(),
                              pictures=(('p.png', 96, 88),))
        self.assertTrue(any('is not 44 x 44 centred' in p for p in found), found)


if __name__ == '__main__':
    unittest.main()
