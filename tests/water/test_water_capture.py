"""The installed show's capture run at the lowest and the highest graphics quality, looked at for its water.

The log shows the pond's set-up at every quality (the spectrum of its grid, the water technique and the meta
variables of the quality, no failure). In both pictures the water fills the bottom of the frame in water colours. It moves by
itself: after taking out the camera's turn (the shift that best lines up the land and sky above the water
from one picture to the next), the nearer half of the water still changes; still water under the same
camera changes by less than 4 levels there (measured with the ripples' and the texture mixer's speeds set
to 0), moving water by 7 to 11. And it reflects: the water's own colours hold little red (the refraction
colours under 0.1, the shade colour of shallow water 0.3), so the far water, seen at grazing angles where the Fresnel term lets the
most reflection through, can only be redder and much less blue than the near water by mirroring the sky and
the shore (not lighter: the mirrored huts, palms and cliff can be darker than the bright shallows). The
water is one surface: nothing of what lies beneath it is pasted on it (at the highest quality a copy of the
frame beneath once laid the sand islet's slope on the water beside it as a flat pale patch).

The pictures stay in the test's work folder (q0/, q4/ below env/WaterCapture/) to be looked at."""
import os
import unittest

import numpy as np

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
# Two small pictures one second of the scene's clock apart; the camera follows its noise only (no mouse).
CAPTURE = ['/TESTINGMODE=2,0,1', '/WINDOW=320x180']
# The optional BASS library is not shipped: its absence is the one expected failure line.
EXPECTED_FAILURES = ('Loading bass library FAILED!',)


def watery(pixels):
    """Water colours: blue above red, green above red."""
    r, g, b = pixels[..., 0], pixels[..., 1], pixels[..., 2]
    return (b > r + 15) & (g > r)


def water_rows(picture):
    """The first row of the water at the bottom of the frame: the rows below it are mostly water."""
    share = watery(picture).mean(axis=1)
    top = picture.shape[0]
    while top > 0 and share[top - 1] > 0.6:
        top -= 1
    return top


def shifted_change(a, b, top, bottom, dx, dy):
    """Mean difference of the rows top..bottom of picture a and picture b moved by (dx, dy)."""
    width = a.shape[1]
    y0, y1 = max(top, top + dy), min(bottom, bottom + dy)
    x0, x1 = max(0, dx), min(width, width + dx)
    return float(np.abs(a[y0:y1, x0:x1] - b[y0 - dy:y1 - dy, x0 - dx:x1 - dx]).mean())


def camera_shift(a, b, bottom):
    """The shift of picture b that best lines up the rows above `bottom` with picture a."""
    shifts = [(dx, dy) for dy in range(-6, 7) for dx in range(-14, 15)]
    return min(shifts, key=lambda s: shifted_change(a, b, 0, bottom, s[0], s[1]))


class WaterCapture(h.InstalledShowCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        h.reg_add(PRODUCT_KEY, 'LookAround', '2: 0')

    def capture(self, quality):
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % quality)
        code, log, paths = h.capture_run(self.env, self.show, 'q%d' % quality, CAPTURE, 2)
        self.assertEqual(code, 0, 'the capture run at quality %d failed' % quality)
        pictures = []
        for path in paths:
            self.assertTrue(os.path.exists(path), 'no picture %s; the log ends:\n%s' % (path, log[-3000:]))
            pictures.append(np.asarray(h.load_image(path).convert('RGB')).astype(float))
        return log, pictures

    def check_log(self, log, quality, grid, pixel_shaders):
        self.assertRegex(log, r'Loading Spectrum0[1-5]%d\.dat\n' % grid)
        # The grid is built from the spectrum of its own size, never tried at another one first.
        refused = [line for line in log.splitlines() if 'Spectrum file' in line]
        self.assertEqual(refused, [], 'a spectrum was refused at quality %d' % quality)
        # The loading bar's steps add up to its total (the line tells the difference when they do not).
        self.assertNotIn('Loading index: ', log, 'the loading bar does not end where its steps do')
        self.assertIn('Selected water pond technique: Bump14\n', log)
        self.assertIn('EnablePixelShaders(%d) \n' % pixel_shaders, log)
        self.assertIn('EnablePlanarReflection(%d) \n' % pixel_shaders, log)
        bad = [line for line in log.splitlines()
               if ('FAILED' in line or 'EXCEPTION' in line) and not line.endswith(EXPECTED_FAILURES)]
        self.assertEqual(bad, [], 'failures in the log at quality %d' % quality)

    def check_water(self, pictures, quality):
        first, second = pictures
        height = first.shape[0]
        top = water_rows(first)
        what = 'at quality %d (water from row %d of %d)' % (quality, top, height)
        self.assertLess(top, 0.85 * height, 'no water at the bottom of the frame ' + what)
        for n, picture in enumerate(pictures, 1):
            share = float(watery(picture[top + 3:]).mean())
            self.assertGreater(share, 0.85, 'picture %d is not water below the shore %s' % (n, what))

        dx, dy = camera_shift(first, second, top - 4)
        near = (top + height) // 2
        moved = shifted_change(first, second, near, height, dx, dy)
        self.assertGreater(moved, 5.5, 'the water did not move by itself %s (camera shift %d, %d)' % (what, dx, dy))

        far = first[top + 3:top + 6].mean(axis=(0, 1))
        close = first[-4:].mean(axis=(0, 1))
        redder, bluer = far[0] - close[0], far[2] - close[2]
        self.assertGreater(redder, 8, 'the far water does not mirror the sky and shore %s: %s %s' % (what, far, close))
        self.assertGreater(redder - bluer, 40,
                           'the far water is only bluer, not mirroring %s: %s %s' % (what, far, close))
        print('quality %d: water from row %d of %d, moved %.1f, far %s near %s' %
              (quality, top, height, moved, far.round(), close.round()))

    def test_lowest_quality(self):
        log, pictures = self.capture(0)
        self.check_log(log, 0, 32, 0)
        self.check_water(pictures, 0)

    def test_every_quality_between_builds_its_water_without_a_failure(self):
        for quality, grid in ((1, 32), (2, 64), (3, 64)):
            h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % quality)
            code, log, _ = h.capture_run(self.env, self.show, 'q%d' % quality,
                                         ['/TESTINGMODE=1,0,0', '/WINDOW=160x90'], 1)
            self.assertEqual(code, 0, 'the capture run at quality %d failed' % quality)
            self.check_log(log, quality, grid, 1)

    def test_highest_quality(self):
        log, pictures = self.capture(4)
        self.check_log(log, 4, 64, 1)
        self.check_water(pictures, 4)
        # The first picture's view (the capture's camera starts the same way every run) has the sand islet
        # at its right edge: the water beside it keeps the water's dark red, with no pale patch of sand
        # (red above 80: the patch took 15 % of this box, the water none).
        first = pictures[0]
        height, width = first.shape[:2]
        beside = first[int(0.74 * height):int(0.81 * height), int(0.85 * width):int(0.97 * width)]
        pale = float((beside[..., 0] > 80).mean())
        self.assertLess(pale, 0.02, 'a pale patch lies on the water beside the islet (%.0f %% of it)' % (100 * pale))


if __name__ == '__main__':
    unittest.main(verbosity=2)
