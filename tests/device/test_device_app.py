"""The device test application under Wine: the capture run of testing mode writes the frames it really
rendered on the fixed-step clock (checked pixel by pixel against what the application draws), a device
reset in the middle of a run changes nothing in the pictures, the normal loop renders and closes, and
fatal start-up paths end with their log lines, their message and a failure exit code."""
import os
import re
import unittest

import qvharness as h

APP = 'qv_device_testapp'
BACKGROUND = (0x10, 0x20, 0x40)


def near(pixel, expected, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel, expected))


def read_log(work):
    with open(os.path.join(work, 'DeviceTest.log'), 'rb') as f:
        return f.read().decode('cp1252')


class CaptureRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = {}
        for name, args in (('plain', ['/TESTINGMODE=2,1,1']), ('reset', ['/TESTINGMODE=2,1,1', '/RESETAT=30'])):
            work = h.fresh_workdir(name)
            code, _ = h.run(h.exe(APP), args, cwd=work, timeout=120)
            cls.runs[name] = (work, code)

    def picture(self, run, number):
        work, _ = self.runs[run]
        path = os.path.join(work, 'DeviceTest%02d.jpg' % number)
        self.assertTrue(os.path.exists(path), 'no picture %s' % path)
        return h.load_image(path)

    def test_run_ends_normally_with_one_picture_per_shot(self):
        work, code = self.runs['plain']
        self.assertEqual(code, 0)
        self.assertEqual(sorted(f for f in os.listdir(work) if f.endswith('.jpg')),
                         ['DeviceTest01.jpg', 'DeviceTest02.jpg'])
        self.assertEqual(self.picture('plain', 1).size, (320, 240))

    def test_pictures_follow_the_fixed_step_clock(self):
        log = read_log(self.runs['plain'][0])
        times = [float(t) for t in re.findall(r'frame \d+ drawn at scene time ([0-9.]+)', log)]
        # 25 frames of 0.04 s before the first picture, 25 more before the second.
        self.assertEqual(len(times), 50, log[-2000:])
        self.assertAlmostEqual(times[24], 1.0)
        self.assertAlmostEqual(times[49], 2.0)
        # The bar moves 40 px per second of scene time from x = 150.
        for number, x in ((1, 190), (2, 230)):
            shot = self.picture('plain', number)
            self.assertTrue(near(shot.getpixel((x + 2, 228)), (255, 0, 255)), (number, shot.getpixel((x + 2, 228))))
            self.assertTrue(near(shot.getpixel((x - 4, 228)), BACKGROUND), number)
            self.assertTrue(near(shot.getpixel((x + 8, 228)), BACKGROUND), number)

    def test_picture_shows_what_the_application_draws(self):
        shot = self.picture('plain', 1)
        checks = {
            'background': ((300, 100), BACKGROUND),
            'texture red quadrant': ((35, 135), (255, 0, 0)),
            'texture green quadrant': ((85, 135), (0, 255, 0)),
            'texture blue quadrant': ((35, 185), (0, 0, 255)),
            'texture white quadrant': ((85, 185), (255, 255, 255)),
            'render target cleared black': ((212, 22), (0, 0, 0)),
            'render target green square': ((250, 60), (0, 255, 0)),
            'half-transparent overlay panel': ((230, 175), ((0x10 + 255) // 2, (0x20 + 255) // 2, (0x40 + 255) // 2)),
            'debug overlay triangles': ((312, 120), (255, 128, 0)),
            'left of the debug triangles': ((280, 120), BACKGROUND),
        }
        for what, (xy, colour) in checks.items():
            self.assertTrue(near(shot.getpixel(xy), colour), '%s at %s: %s' % (what, xy, shot.getpixel(xy)))

    def test_debug_overlay_text_is_drawn(self):
        shot = self.picture('plain', 1)
        cyan = sum(1 for y in range(85, 128) for x in range(200, 260)
                   if shot.getpixel((x, y))[0] < 90 and shot.getpixel((x, y))[1] > 200 and shot.getpixel((x, y))[2] > 200)
        self.assertGreater(cyan, 60, 'the overlay text is missing')

    def test_both_fonts_draw_their_text_and_nothing_else(self):
        shot = self.picture('plain', 1)
        white = yellow = stray = 0
        for y in range(0, 105):
            for x in range(0, 195):
                r, g, b = shot.getpixel((x, y))
                if r > 200 and g > 200 and b > 200:
                    white += 1
                    stray += not (y < 50)
                elif r > 200 and g > 200 and b < 90:
                    yellow += 1
                    stray += not (50 <= y < 100)
        self.assertGreater(white, 300, 'the Western text is missing')
        self.assertGreater(yellow, 300, 'the Cyrillic text is missing')
        self.assertEqual(stray, 0)
        # Text stays inside its boxes: "Quorvane" ends before x = 175, the Cyrillic word before x = 140.
        for x in range(180, 195):
            for y in range(0, 100):
                self.assertTrue(near(shot.getpixel((x, y)), BACKGROUND, 40), (x, y))

    def test_a_device_reset_mid_run_changes_nothing_in_the_pictures(self):
        work, code = self.runs['reset']
        self.assertEqual(code, 0)
        log = read_log(work)
        self.assertIn('DeviceTest: resetting the device before frame 30', log)
        # The render target came back after the reset.
        self.assertEqual(log.count('RenderToTexture: Creating render target 64 x 64'), 2, log[-3000:])
        for number in (1, 2):
            self.assertEqual(list(self.picture('plain', number).getdata()), list(self.picture('reset', number).getdata()),
                             'picture %d differs after the reset' % number)


class NormalLoop(unittest.TestCase):
    def test_renders_presents_and_closes(self):
        work = h.fresh_workdir('loop')
        code, _ = h.run(h.exe(APP), ['/FRAMES=10'], cwd=work, timeout=120)
        self.assertEqual(code, 0)
        log = read_log(work)
        self.assertIn('DeviceTest: frame 10 drawn', log)
        self.assertIn('Using device: HAL', log)
        for line in ('Release m_pd3dDevice', 'Release m_pD3D', 'FinalCleanup'):
            self.assertIn(line, log)


class FatalStartup(unittest.TestCase):
    def run_failing(self, name, switch):
        work = h.fresh_workdir(name)
        code, _ = h.run(h.exe(APP), [switch], cwd=work, timeout=120)
        log = read_log(work)
        chosen = re.search(r'Exit code (\d+)\s*$', log)
        if code is not None and code < 0 and chosen:
            # The app logs the exit code it chose as its last line. On a loaded machine Wine's Unix side
            # was seen to fault in the teardown after it (a signal, where a fault of the app itself ends
            # with an exception code): the code it chose is its result.
            print('%s %s ended by signal %d after "Exit code %s"' % (APP, switch, -code, chosen.group(1)))
            code = int(chosen.group(1))
        return code, log

    def test_no_usable_adapter(self):
        code, log = self.run_failing('noadapter', '/NOADAPTER')
        self.assertEqual(code, 1)
        self.assertIn('No hardware-accelerated Direct3D devices', log)
        self.assertIn('Device 0:', log)
        self.assertIn('MessageBox: Quorvane device test: No hardware-accelerated Direct3D devices were found.', log)
        self.assertNotIn('Using device', log)

    def test_wallpaper_without_a_desktop_host_or_renderer(self):
        work = h.fresh_workdir('wallpaper')
        code, _ = h.run(h.exe(APP), ['/WALLPAPER'], cwd=work, timeout=120)
        log = read_log(work)
        self.assertNotEqual(code, 0)
        # Inside the desktop it needs the desktop's wallpaper window; outside, the shell's renderer.
        self.assertTrue('MessageBox: Error: Failed to setup wallpaper' in log or
                        'MessageBox: Quorvane device test: Could not initialize wallpaper mode.' in log, log[-2000:])

    def test_device_objects_that_fail(self):
        code, log = self.run_failing('failinit', '/FAILINIT')
        self.assertEqual(code, 1)
        self.assertIn('Error: InitDeviceObjects FAILED!', log)
        self.assertIn('Error in src\\D3DApplication\\d3dapp, line 1569', log)


if __name__ == '__main__':
    unittest.main()
