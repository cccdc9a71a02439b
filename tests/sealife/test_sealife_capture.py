"""The installed show's capture run at graphics quality 4, for the sea life: the set-up builds the fish,
the small-fish pools, the shark and the turtle, seven birds, the plankton, the sun rays and the caustics
from the shipped content without a failure; the birds fly in the resting view above the water and are
seen there, moving, in the pictures; the fish, shark and turtle in view swim under the water in front of
the camera; and two runs on the testing clock give the same pictures (with the
fish, birds and plankton moving in them, frame by frame, identically).

The pictures stay in the test's work folder (run1/, run2/ below env/SeaLifeCapture/) to be looked at."""
import os
import re
import unittest

import numpy as np

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
# Three small pictures, one second of the scene's clock apart. A capture run renders 25 frames for each
# second of its delay and interval and saves the last of them: the pictures are the run's last frame and
# the frames 25 and 50 before it.
CAPTURE = ['/TESTINGMODE=3,1,1', '/WINDOW=320x180']
WIDTH, HEIGHT = 320, 180
FRAMES_BETWEEN_PICTURES = 25
PLACES_LINE = r'Testing: %s on screen: (\d+) of (\d+)((?: at)?(?: -?\d+,-?\d+)*)\n'
SEA_LIFE_TOPICS = ('caustic', 'fish', 'shark', 'geom object', 'find object', 'bend', 'particle', 'plankton', 'shader file',
                   'boids', 'Bird', 'Fish', 'Shark', 'Turtle', 'SmallFish', 'DiffuseCaustic', 'SunRay', 'Caustic')
SEA_LIFE_WARNINGS = ('start direction not found', 'no Finish Point')


def sea_life_failure(line):
    failed = 'FAILED' in line or 'FIALED' in line or 'EXCEPTION' in line
    return (failed and any(topic in line for topic in SEA_LIFE_TOPICS)) or any(w in line for w in SEA_LIFE_WARNINGS)


def places_in_pictures(log, what, pictures):
    """The places (x, y) of the birds or swimmers the program logged for the frames the pictures show."""
    frames = re.findall(PLACES_LINE % what, log)
    places = []
    for n in range(pictures):
        back = (pictures - 1 - n) * FRAMES_BETWEEN_PICTURES + 1
        if back > len(frames):
            return None
        _, _, rest = frames[-back]
        places.append([tuple(int(v) for v in item.split(',')) for item in rest.replace(' at', '').split()])
    return places


def window(picture, x, y, radius=1):
    return picture[max(0, y - radius):y + radius + 1, max(0, x - radius):x + radius + 1]


class SeaLifeCapture(h.InstalledShowCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: 4')
        cls.runs = [cls.capture('run%d' % n) for n in (1, 2)]

    @classmethod
    def capture(cls, name):
        code, log, paths = h.capture_run(cls.env, cls.show, name, CAPTURE, 3)
        pictures = [np.asarray(h.load_image(path).convert('RGB')).astype(int) for path in paths
                    if os.path.exists(path)]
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
        caustics = re.search(r'Caustics: (\d+) mesh parts under water', log)
        self.assertIsNotNone(caustics, 'no caustics line in the log')
        self.assertGreater(int(caustics.group(1)), 0)
        bad = [line for line in log.splitlines() if sea_life_failure(line)]
        self.assertEqual(bad, [])

    def test_the_birds_fly_in_view_above_the_water_and_are_seen_where_they_fly(self):
        _, log, pictures = self.runs[0]
        self.assertEqual(len(pictures), 3)
        places = places_in_pictures(log, 'birds', len(pictures))
        self.assertIsNotNone(places, 'too few "Testing: birds on screen" lines in the log')
        # In view in every picture, in the upper part of the frame: the flock's area lies over the lagoon,
        # a little above the horizon.
        for n, seen in enumerate(places):
            self.assertGreaterEqual(len(seen), 2, 'picture %d: %s' % (n + 1, seen))
            for x, y in seen:
                self.assertLess(y, 0.62 * HEIGHT, 'picture %d: a bird at %d,%d, low in the frame' % (n + 1, x, y))
        # Drawn where the program puts them: at a bird's place its picture differs from the pictures
        # before and after it, where the bird has flown on (a palm's crown or the small, compressed
        # picture may hide one now and then).
        sightings = shown = 0
        for n, seen in enumerate(places):
            for x, y in seen:
                others = [m for m in range(len(pictures)) if m != n]
                here = window(pictures[n], x, y)
                difference = min(float(np.abs(here - window(pictures[m], x, y)).max()) for m in others)
                sightings += 1
                shown += difference > 25
        self.assertGreaterEqual(shown, 0.6 * sightings, '%d of %d sightings show a bird' % (shown, sightings))
        # And they fly: the places change from picture to picture (the sightings above already show that
        # a bird is no longer where it was).
        for a, b in zip(places, places[1:]):
            self.assertNotEqual(a, b)

    def test_the_swimmers_are_in_view_under_the_water(self):
        _, log, pictures = self.runs[0]
        self.assertEqual(len(pictures), 3)
        places = places_in_pictures(log, 'swimmers', len(pictures))
        self.assertIsNotNone(places, 'too few "Testing: swimmers on screen" lines in the log')
        # The aquarium lies in front of the camera: fish in view in every picture, all below the horizon.
        for n, seen in enumerate(places):
            self.assertGreaterEqual(len(seen), 3, 'picture %d: %s' % (n + 1, seen))
            for x, y in seen:
                self.assertGreater(y, 0.45 * HEIGHT, 'picture %d: a swimmer at %d,%d, above the water' % (n + 1, x, y))

    def test_two_runs_on_the_testing_clock_are_identical(self):
        (_, _, first), (_, _, second) = self.runs
        self.assertEqual(len(first), len(second))
        for a, b in zip(first, second):
            self.assertEqual(float(np.abs(a - b).max()), 0.0)


if __name__ == '__main__':
    unittest.main()
