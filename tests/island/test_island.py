"""The shipped island "Quorvane.SSS": every object the show's code looks up is in it with the kind of
record it needs; it loads through the engine with no failure in the log; it keeps to its budget of
triangles and texture memory; and a picture from "Camera01" shows the sky at the top, the island's greens
and sand in the middle band and the sea at the bottom."""
import os
import re
import subprocess
import sys
import unittest

import qvharness as h
from picture_checks import mean, preview

RESOURCES = sys.argv.pop() if len(sys.argv) > 2 else ''
SCENETOOL = sys.argv.pop() if len(sys.argv) > 1 else ''
SCENE = os.path.join(RESOURCES, 'Quorvane.SSS')
PALMS = ['Palm01_01', 'Palm01_02', 'Palm01_03', 'Palm01_04', 'Palm01_11', 'Palm02_01', 'Palm02_02', 'Palm02_12']


def dump(path):
    """Objects of a scene file by name: (kind, parent, position, mesh count), kind as qv_scenetool names it."""
    out = subprocess.run([SCENETOOL, 'dump', path], capture_output=True, text=True, check=True).stdout
    objects, current = {}, None
    for line in out.splitlines():
        m = re.match(r'(geometry|camera|POINT|SPOT|DIRECTIONAL) "([^"]*)" parent "([^"]*)".*at \(([^)]*)\)', line)
        if m:
            position = tuple(float(v) for v in m.group(4).split(','))
            current = m.group(2)
            objects[current] = {'kind': m.group(1), 'parent': m.group(3), 'at': position, 'meshes': 0}
        elif line.startswith('    mesh ') and current:
            objects[current]['meshes'] += 1
    return objects


class IslandScene(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.objects = dump(SCENE)

    def kind(self, name):
        self.assertIn(name, self.objects, 'no object "%s"' % name)
        return self.objects[name]['kind']

    def test_names_the_show_looks_up_have_their_kinds(self):
        expected = {'Camera01': 'camera', 'Dummy_Camera01': 'geometry', 'Skybox01': 'geometry',
                    'Water01': 'geometry', 'Water02': 'geometry', 'Omni01': 'POINT', 'Light01': 'DIRECTIONAL',
                    'Dummy_meter01': 'geometry', 'Dummy_meter02': 'geometry', 'Yacht01': 'geometry',
                    'Boat01': 'geometry', 'WaterBike01': 'geometry'}
        for name, kind in expected.items():
            self.assertEqual(self.kind(name), kind, name)
        self.assertEqual(self.objects['Camera01']['parent'], 'Dummy_Camera01')
        for name in ('Skybox01', 'Water01', 'Water02'):
            self.assertEqual(self.objects[name]['meshes'], 1, name)

    def test_palms_and_their_crowns(self):
        trunks = sorted(n for n in self.objects if re.fullmatch(r'Palm\d\d_\d\d', n))
        self.assertEqual(trunks, PALMS)
        crowns = [n for n in self.objects if re.fullmatch(r'Palm_leaf.*', n)]
        for trunk in trunks:  # every bending palm has its crown; the still ones have crowns of their own
            self.assertIn('Palm_leaf' + trunk[4:], crowns)
        for name in trunks + crowns:
            self.assertEqual(self.kind(name), 'geometry')
            self.assertGreaterEqual(self.objects[name]['meshes'], 1, name)

    def test_camera01_sorts_first_among_cameras(self):
        cameras = sorted(n.encode() for n, o in self.objects.items() if o['kind'] == 'camera')
        self.assertEqual(cameras[0], b'Camera01')

    def test_meters_are_one_metre_apart(self):
        a, b = self.objects['Dummy_meter01']['at'], self.objects['Dummy_meter02']['at']
        self.assertAlmostEqual(sum((p - q) ** 2 for p, q in zip(a, b)) ** 0.5, 100.0, places=3)

    def test_names_the_lists_would_misfile_are_absent(self):
        for name in self.objects:
            self.assertNotEqual(name, 'SceneRoot')
            self.assertNotEqual(name, '347c70a7-f3f8-4619-b4a1-0a73d1be4521')
            self.assertFalse(name.startswith('bb_') and not name.startswith('bb_Ray'), name)


class IslandFrame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image, cls.log, cls.out = preview('island', ['--size', '480x270', '--hide', 'Water02', '--mount',
                                                        h.windows_path(RESOURCES), h.windows_path(SCENE)])

    def test_loads_without_failures(self):
        for word in ('FAILED', 'ERROR', 'EXCEPTION', "Can't"):
            self.assertNotIn(word, self.log)

    def test_keeps_to_its_budget(self):
        m = re.search(r'(\d+) triangles.*textures ([\d.]+) MB', self.out)
        self.assertTrue(m, self.out)
        self.assertLess(int(m.group(1)), 100000)
        self.assertLessEqual(float(m.group(2)), 64.0)

    def test_camera_sees_sky_island_and_sea(self):
        # The top: blue sky and its clouds, most of it (a palm's crown may frame a corner).
        sky = total = 0
        for x in range(0, 480, 2):
            for y in range(0, 30, 2):
                r, g, b = self.image.getpixel((x, y))
                total += 1
                if (b > r + 20 and b > 120) or (min(r, g, b) > 160 and b >= r - 10):
                    sky += 1
        self.assertGreater(sky / total, 0.7, 'sky at the top')
        r, g, b = mean(self.image, (0, 240, 480, 270), 2)  # the bottom: the lagoon
        self.assertTrue(b > r + 40 and g > r + 30, ('sea', r, g, b))
        # Between them, a band of the island: green hills and sand, brighter in red than sky and sea.
        greens = sand = 0
        for x in range(0, 480, 3):
            for y in range(60, 180, 3):
                r, g, b = self.image.getpixel((x, y))
                if g > b + 20 and g >= r - 10:
                    greens += 1
                if r > 150 and g > 130 and b < r - 30:
                    sand += 1
        self.assertGreater(greens, 400, 'island greens')
        self.assertGreater(sand, 10, 'beach sand')


if __name__ == '__main__':
    unittest.main()
