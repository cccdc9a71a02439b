"""A scene written by the authoring library, loaded by the Scene and drawn from its camera: the ground
shows its checker texture, the box's lit top is brighter than its unlit front, and the skinned strip is
bent where its upper bone carries it."""
import os
import unittest

import qvharness as h


def colour_at(image, x, y, radius=2):
    """The mean colour (r, g, b) of a small square around (x, y)."""
    pixels = [image.getpixel((i, j)) for i in range(x - radius, x + radius + 1)
              for j in range(y - radius, y + radius + 1)]
    return tuple(sum(p[c] for p in pixels) / len(pixels) for c in range(3))


class SceneFrame(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = h.fresh_workdir()
        code, out = h.run(h.exe('scene_frame'), cwd=cls.work, timeout=120)
        log_path = os.path.join(cls.work, 'scene_frame.log')
        cls.log = ''
        if os.path.exists(log_path):
            with open(log_path, encoding='latin-1') as f:
                cls.log = f.read()
        assert code == 0, 'exit code %s\n%s\n%s' % (code, out, cls.log)
        cls.image = h.load_image(os.path.join(cls.work, 'frame.bmp')).convert('RGB')
        cls.probes = {}
        with open(os.path.join(cls.work, 'probes.txt')) as f:
            for line in f:
                name, x, y = line.split()
                cls.probes[name] = (int(x), int(y))

    def at(self, name, radius=2):
        x, y = self.probes[name]
        return colour_at(self.image, x, y, radius)

    def test_every_material_found_its_effect(self):
        self.assertNotIn('FAILED to find suitable effect', self.log)
        self.assertNotIn('FAILED to find and load texture', self.log)

    def test_ground_shows_the_checker_texture(self):
        x, y = self.probes['ground']
        seen = set()
        for i in range(x - 12, x + 13):
            for j in range(y - 6, y + 7):
                r, g, b = self.image.getpixel((i, j))
                self.assertTrue(abs(r - g) < 12 and abs(g - b) < 12, 'ground texel not grey: %s' % ((r, g, b),))
                if r > 0xC0:
                    seen.add('light')
                elif 0x20 < r < 0x60:
                    seen.add('dark')
        self.assertEqual(seen, {'light', 'dark'})

    def test_lit_side_of_the_box_is_brighter(self):
        top, front = self.at('box_top'), self.at('box_front')
        for colour in (top, front):
            self.assertGreater(colour[0], colour[1] + 10, 'the box is not red: %s' % (colour,))
        self.assertGreater(top[0], front[0] + 60, 'top %s, front %s' % (top, front))
        self.assertGreater(front[0], 20, 'the unlit side lost its ambient light: %s' % (front,))

    def test_skinned_strip_is_bent(self):
        def is_strip(colour):  # the strip's blue texture, in the ambient light
            r, g, b = colour
            return b > 60 and b > g + 30 and b > r + 50
        self.assertTrue(is_strip(self.at('strip_lower', 1)), self.at('strip_lower', 1))
        self.assertTrue(is_strip(self.at('strip_bent', 1)), self.at('strip_bent', 1))
        self.assertFalse(is_strip(self.at('strip_straight', 1)), self.at('strip_straight', 1))


if __name__ == '__main__':
    unittest.main()
