"""The scene preview draws a scene file from its camera into a picture of the size asked for: the lit
test scene's checker ground and red box are where the camera sees them, the background is the clear
colour, and a wrong command line is refused with the usage text."""
import sys
import unittest

import qvharness as h
from picture_checks import mean, preview

SCENE = sys.argv.pop() if len(sys.argv) > 1 else ''


class ScenePreview(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.image, cls.log, cls.out = preview('lit', ['--size', '320x240', '--sky', '', '--clear', '0,0,1',
                                                     h.windows_path(SCENE)])

    def test_picture_has_the_size_asked_for(self):
        self.assertEqual(self.image.size, (320, 240))

    def test_report_names_what_was_drawn(self):
        self.assertIn('3 objects, 52 triangles', self.out)

    def test_scene_is_seen_from_its_camera(self):
        r, g, b = mean(self.image, (0, 0, 320, 20))  # above the ground: the clear colour
        self.assertTrue(b > 200 and r < 30 and g < 30, (r, g, b))
        r, g, b = mean(self.image, (150, 105, 170, 125))  # the red box in the middle
        self.assertTrue(r > g + 60 and r > b + 60, (r, g, b))
        shades = {self.image.getpixel((x, 220))[1] // 64 for x in range(40, 280)}  # the checker ground
        self.assertTrue({0, 3} <= shades or {0, 2} <= shades, shades)

    def test_every_material_found_its_effect(self):
        self.assertNotIn('FAILED', self.log)

    def test_wrong_command_line_is_refused(self):
        for args in (['--size', '10x10', 'x.SSS'], ['--frobnicate', '1', 'x.SSS'], ['--out', 'x.png']):
            code, out = h.run(h.exe('scene_preview'), args, cwd=h.fresh_workdir(), timeout=60)
            self.assertEqual(code, 2, (args, out))
            self.assertIn('usage: scene_preview', out)


if __name__ == '__main__':
    unittest.main()
