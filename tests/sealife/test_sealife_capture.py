"""The installed show's capture run at graphics quality 4, for the sea life: the set-up builds the fish,
the small-fish pools, the shark and the turtle, seven birds, the plankton and the sun rays from the shipped
content without a failure, and two runs on the testing clock give the same pictures (with the fish, birds
and plankton moving in them, frame by frame, identically).

The pictures stay in the test's work folder (run1/, run2/ below env/SeaLifeCapture/) to be looked at."""
import os
import re
import shutil
import unittest

import numpy as np

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
LOG = r'C:\windows\system32\Quorvane.log'
# Three small pictures, one second of the scene's clock apart.
CAPTURE = ['/TESTINGMODE=3,1,1', '/WINDOW=320x180']
SEA_LIFE_TOPICS = ('fish', 'shark', 'geom object', 'find object', 'bend', 'particle', 'plankton', 'shader file',
                   'boids', 'Bird', 'Fish', 'Shark', 'Turtle', 'SmallFish', 'DiffuseCaustic', 'SunRay', 'Caustic')
SEA_LIFE_WARNINGS = ('start direction not found', 'no Finish Point')


def sea_life_failure(line):
    failed = 'FAILED' in line or 'FIALED' in line or 'EXCEPTION' in line
    return (failed and any(topic in line for topic in SEA_LIFE_TOPICS)) or any(w in line for w in SEA_LIFE_WARNINGS)


class SeaLifeCapture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.env = h.PrivateEnvironment(cls.__name__)
        cls.env.__enter__()
        cls.show = cls.env.install()
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: 4')
        cls.runs = [cls.capture('run%d' % n) for n in (1, 2)]

    @classmethod
    def tearDownClass(cls):
        cls.env.__exit__(None, None, None)

    @classmethod
    def capture(cls, name):
        folder = os.path.join(cls.env.root, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        code, _ = h.run(cls.show, CAPTURE, cwd=folder, timeout=300)
        log_path = cls.env.host_path(LOG)
        with open(log_path, 'rb') as f:
            log = f.read().decode('latin-1').replace('\r\n', '\n')
        shutil.copy(log_path, os.path.join(folder, 'Quorvane.log'))
        pictures = []
        for n in (1, 2, 3):
            path = os.path.join(folder, 'Quorvane%02d.jpg' % n)
            if os.path.exists(path):
                pictures.append(np.asarray(h.load_image(path).convert('RGB')).astype(int))
        return code, log, pictures

    def test_the_sea_life_is_built_from_the_shipped_content(self):
        code, log, pictures = self.runs[0]
        self.assertEqual(code, 0, log[-3000:])
        self.assertEqual(len(pictures), 3, log[-3000:])
        sea = re.search(r'Sea life: (\d+) fish of (\d+) kinds, (\d+) small-fish pools for up to (\d+) schools, '
                        r'shark (\w+), turtle (\w+)', log)
        self.assertIsNotNone(sea, 'no sea-life line in the log')
        fish, kinds, pools, schools, shark, turtle = sea.groups()
        self.assertGreaterEqual(int(fish), 9)
        self.assertEqual((int(kinds), int(pools), int(schools)), (2, 2, 8))
        self.assertEqual((shark, turtle), ('yes', 'yes'))
        self.assertIn('Birds: 7\n', log)
        plankton = re.search(r'Plankton: (\d+) particles', log)
        self.assertIsNotNone(plankton)
        self.assertGreater(int(plankton.group(1)), 1000)
        self.assertIn('Sun rays: 24\n', log)
        bad = [line for line in log.splitlines() if sea_life_failure(line)]
        self.assertEqual(bad, [])

    def test_two_runs_on_the_testing_clock_are_identical(self):
        (_, _, first), (_, _, second) = self.runs
        self.assertEqual(len(first), len(second))
        for a, b in zip(first, second):
            self.assertEqual(float(np.abs(a - b).max()), 0.0)


if __name__ == '__main__':
    unittest.main()
