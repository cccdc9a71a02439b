"""The installed show's capture run at every graphics quality (0 and 4 in larger pictures, 1 to 3 in small
ones, in a test of their own that ctest runs beside the first), as a person would see it: from "Camera01"
the sky fills the top of the frame, the sea the bottom, the island's greens and sand lie between, and the
picture changes as the camera moves. The log of the shipped content holds no failure and no exception,
every tuning key the program asked for is in the shipped tuning text, the set-up ran the steps of its
quality, and the time to the first presented frame is logged.

The pictures stay in the test's work folder (q0/, q4/ below env/IslandCapture/; q1/ to q3/ below
env/IslandCaptureMiddleQualities/) to be looked at."""
import os
import re
import unittest

import numpy as np

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
# Two pictures: the first frame, then one second of the scene's clock later; small, so software rendering
# keeps the run short.
CAPTURE = ['/TESTINGMODE=2,0,1']


def band(picture, top, bottom):
    """The rows from `top` to `bottom` (fractions of the height) of an RGB picture, as integers."""
    height = picture.shape[0]
    return picture[int(top * height):int(bottom * height)].astype(int)


def share(pixels, test):
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    return float(test(r, g, b).mean())


def sky_share(pixels):
    # Blue sky, and the white of its clouds and of the sun's disc and glare.
    return share(pixels, lambda r, g, b: ((b > r + 20) & (b > 120)) | ((r > 200) & (g > 200) & (b > 200)))


def sea_share(pixels):
    return share(pixels, lambda r, g, b: (b > r + 20) & (g > r))


def island_share(pixels):
    """Foliage greens, and sand, rock and wood browns."""
    return share(pixels, lambda r, g, b: ((g > b + 10) & (g >= r)) | ((r > b + 30) & (r > 90)))


class CaptureRuns(h.InstalledShowCase):
    """The capture runs of one class share a private Wine environment; each quality runs once."""
    WINDOW = '/WINDOW=640x360'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.runs = {}

    def capture(self, quality):
        """Runs the capture at a quality once; the log text and the two pictures."""
        if quality in self.runs:
            return self.runs[quality]
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % quality)
        code, log, paths = h.capture_run(self.env, self.show, 'q%d' % quality, CAPTURE + [self.WINDOW], 2)
        self.assertEqual(code, 0, 'the capture run at quality %d failed' % quality)
        pictures = []
        for path in paths:
            self.assertTrue(os.path.exists(path), 'no picture %s; the log ends:\n%s' % (path, log[-3000:]))
            pictures.append(np.asarray(h.load_image(path).convert('RGB')))
        self.runs[quality] = (log, pictures)
        return self.runs[quality]

    def check_log(self, quality):
        log, _ = self.capture(quality)
        # The music player tells that the optional BASS library is not there: the normal case.
        bad = [line for line in log.splitlines()
               if ('FAILED' in line or 'EXCEPTION' in line) and 'Loading bass library FAILED!' not in line]
        self.assertEqual(bad, [], 'failures in the log of the shipped content at quality %d' % quality)
        missing = [line for line in log.splitlines() if 'asked for but missing' in line]
        self.assertTrue(log.find('Tuning keys asked for but missing from the tuning text: 0\n') >= 0,
                        '\n'.join(missing) or 'the tuning key check did not run')
        self.assertIn('Scene quality level: %d\n' % quality, log)
        objects = re.search(r'Under-water objects: (\d+), surface objects: (\d+)', log)
        self.assertIsNotNone(objects)
        self.assertGreater(int(objects.group(1)), 0, 'nothing under water')
        self.assertGreater(int(objects.group(2)), 10, 'hardly anything above water')
        started = re.search(r'Start-up: the first frame was presented (\d+) ms after the process started', log)
        self.assertIsNotNone(started, 'the start-up time is not logged')
        print('quality %d: first frame presented %s ms after the process started' % (quality, started.group(1)))
        return log

    def check_frames(self, quality):
        _, pictures = self.capture(quality)
        island = 0.0
        for n, picture in enumerate(pictures, 1):
            what = 'picture %d at quality %d' % (n, quality)
            self.assertGreater(sky_share(band(picture, 0.0, 0.15)), 0.5, 'no sky at the top of ' + what)
            self.assertGreater(sea_share(band(picture, 0.8, 1.0)), 0.8, 'no sea at the bottom of ' + what)
            island = max(island, island_share(band(picture, 0.3, 0.65)))
        # The camera's slow turn may face the lagoon's mouth in one picture, never in both.
        self.assertGreater(island, 0.15, 'no island between sky and sea at quality %d' % quality)
        moved = float(np.abs(pictures[0].astype(int) - pictures[1].astype(int)).mean())
        self.assertGreater(moved, 1.0, 'the picture did not change as the camera moved')


class IslandCapture(CaptureRuns):
    def test_lowest_quality(self):
        log = self.check_log(0)
        # Below quality 2 no leaves and no palm bends; bump maps off.
        self.assertNotIn('Init leaves\n', log)
        self.assertNotIn('Init palms bend\n', log)
        self.assertIn('Bump maps switched off', log)
        self.check_frames(0)

    def test_highest_quality(self):
        log = self.check_log(4)
        # Quality 4 takes the branches of quality 2: leaves and palm bends, bump maps kept.
        self.assertIn('Init leaves\n', log)
        self.assertIn('Init palms bend\n', log)
        self.assertNotIn('Bump maps switched off', log)
        order = ['Loading scene...', 'Init fishes', 'Init cameras', 'Init sounds', 'Init leaves', 'Init water',
                 'Init grass', 'Init corals', 'Init noise objects', 'Init camera animation', 'Init caustic',
                 'Init boids', 'Init palms bend', 'Init sky animation', 'Init fog controller']
        at = 0
        for line in order:
            found = log.find('- %s\n' % line, at)
            self.assertGreaterEqual(found, 0, '%r missing or out of order in the set-up' % line)
            at = found
        self.check_frames(4)


class IslandCaptureMiddleQualities(CaptureRuns):
    WINDOW = '/WINDOW=320x180'

    def test_middle_qualities(self):
        # What each quality sets up: leaves and palm bends from 2, bump maps only above 2.
        cases = [(1, False, True), (2, True, True), (3, True, False)]
        for quality, leaves, bump_off in cases:
            with self.subTest(quality=quality):
                log = self.check_log(quality)
                self.assertEqual('Init leaves\n' in log, leaves)
                self.assertEqual('Init palms bend\n' in log, leaves)
                self.assertEqual('Bump maps switched off' in log, bump_off)
                self.check_frames(quality)


if __name__ == '__main__':
    unittest.main(verbosity=2)
