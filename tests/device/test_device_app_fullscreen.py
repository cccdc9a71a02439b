"""The device test application in full screen: it gets a full-screen device, takes the display mode's
size and draws the same picture as in a window. It runs alone, since another program's window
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
        # The device must be the full-screen one: a fallback to a window or to the 640x480 mode is a
        # failure of this run, not another way to pass.
        self.assertNotIn('Failed to create device', log)
        self.assertNotIn('Trying to create device', log)
        shot = h.load_image(os.path.join(work, 'DeviceTest01.jpg'))
        # Full screen takes the display mode's size.
        mode = re.search(r'Monitor 0 found\. l: (-?\d+) r: (-?\d+) t: (-?\d+) b: (-?\d+)', log)
        self.assertIsNotNone(mode, 'the monitor line is missing')
        full = (int(mode.group(2)) - int(mode.group(1)), int(mode.group(4)) - int(mode.group(3)))
        self.assertEqual(shot.size, full)
        self.assertTrue(near(shot.getpixel((35, 135)), (255, 0, 0)))
        self.assertTrue(near(shot.getpixel((250, 60)), (0, 255, 0)))


if __name__ == '__main__':
    unittest.main()
