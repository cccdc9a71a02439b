"""The device test application in full screen: it takes the display mode's size (or, when it falls back,
the window's) and draws the same picture as in a window. It runs alone, since another program's window
taking the focus would put a full-screen device out of action."""
import os
import re
import unittest

import qvharness as h
from test_device_app import APP, near, read_log


class FullScreen(unittest.TestCase):
    def test_a_full_screen_device_renders_the_same_picture(self):
        work = h.fresh_workdir('fullscreen')
        code, _ = h.run(h.exe(APP), ['/TESTINGMODE=1,1,1', '/FULLSCREEN'], cwd=work, timeout=120)
        self.assertEqual(code, 0)
        log = read_log(work)
        self.assertIn('Using device: HAL', log)
        shot = h.load_image(os.path.join(work, 'DeviceTest01.jpg'))
        # Full screen takes the display mode's size (or, when it falls back, the window's).
        mode = re.search(r'Monitor 0 found\. l: (-?\d+) r: (-?\d+) t: (-?\d+) b: (-?\d+)', log)
        full = (int(mode.group(2)) - int(mode.group(1)), int(mode.group(4)) - int(mode.group(3)))
        if 'Trying to create device in windowed mode' in log:
            self.assertEqual(shot.size, (320, 240))
        else:
            self.assertEqual(shot.size, full)
        self.assertTrue(near(shot.getpixel((35, 135)), (255, 0, 0)))
        self.assertTrue(near(shot.getpixel((250, 60)), (0, 255, 0)))


if __name__ == '__main__':
    unittest.main()
