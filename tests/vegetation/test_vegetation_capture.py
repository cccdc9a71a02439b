"""The island's vegetation as a person sees it, drawn by vegetation_capture from fixed cameras at two
moments: the lawn stands green on the islet's sand in front of the camera at the high quality (and not at quality 0),
and its tufts sway; the palm fronds wave and the trunks bend while nothing else in the picture moves; the
swaying coral moves on the lagoon floor at quality 4 and keeps still at quality 2. The set-up logs no
failure and makes what each quality asks for.

The pictures stay in the test's work folder to be looked at."""
import os
import re
import unittest

import numpy as np

import qvharness as h

SIZE = '320x180'
VIEWS = {
    # From the islet's tip along its beach grass, a palm at the side.
    'lawn': ('-150,-800,260', '200,-1150,0'),
    # From the lagoon's shallows on to the crowns of the palms in front of the waterfall's hill.
    'palms': ('3300,-300,900', '5000,-800,1100'),
    # Straight down on the swaying coral from under the water's surface: only the lagoon floor is seen.
    'corals': ('2700,-700,-15', '2700,-695,-170'),
}


def pictures(name, quality, view):
    """Runs the capture; (the pictures at 0 s and 1.5 s as arrays of integers, the printed summary, the log)."""
    work = os.path.join(h.fresh_workdir(), '%s_q%d' % (name, quality))
    eye, at = VIEWS[view]
    code, out = h.run(h.exe('vegetation_capture'),
                      ['--out', h.windows_path(work), '--size', SIZE, '--quality', str(quality), '--eye', eye,
                       '--at', at, '--times', '0,1.5'], cwd=os.path.dirname(work), timeout=240)
    assert code == 0, 'exit code %s\n%s' % (code, out)
    with open(work + '.log', encoding='latin-1') as f:
        log = f.read()
    frames = [np.asarray(h.load_image('%s_%d.png' % (work, n)).convert('RGB')).astype(int) for n in (1, 2)]
    return frames, out, log


def changed(a, b, threshold=10):
    """Where two pictures differ by more than the threshold in any channel."""
    return np.abs(a - b).max(axis=2) > threshold


class VegetationCapture(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = {}

    def run_of(self, name, quality, view):
        key = (name, quality)
        if key not in self.runs:
            self.runs[key] = pictures(name, quality, view)
        return self.runs[key]

    def check_log(self, out, log, summary):
        bad = [line for line in log.splitlines() if 'FAILED' in line or 'Error' in line]
        self.assertEqual(bad, [], 'failures in the set-up of the shipped vegetation')
        self.assertIn(summary, out)

    def test_the_lawn_stands_green_on_the_islet_and_sways(self):
        (high, high_later), out, log = self.run_of('lawn', 4, 'lawn')
        self.check_log(out, log, 'grass patches 1 with 11200 tufts; leaf objects 24; palm bends 8; swaying corals 1')
        (bare, bare_later), out, log = self.run_of('lawn', 0, 'lawn')
        self.check_log(out, log, 'grass patches 0 with 0 tufts; leaf objects 0; palm bends 0; swaying corals 0')
        self.assertFalse(changed(bare, bare_later).any(), 'at quality 0 nothing in the picture moves')
        lawn = changed(high, bare, 24)
        self.assertGreater(lawn.mean(), 0.15, 'the lawn covers little of the picture')
        r, g, b = (high[..., c][lawn] for c in range(3))
        self.assertGreater(float(((g > r) & (g > b + 20)).mean()), 0.8, 'the lawn is not green')
        # Its tufts sway, and the wave that shades them moves over it.
        swaying = changed(high, high_later)[lawn].mean()
        self.assertGreater(swaying, 0.05, 'the lawn does not move')

    def test_the_palm_fronds_wave_and_the_trunks_bend(self):
        (first, later), out, log = self.run_of('palms', 4, 'palms')
        self.check_log(out, log, 'leaf objects 24; palm bends 8')
        moved = changed(first, later)
        self.assertGreater(int(moved.sum()), 60, 'the palms do not move')
        # Only the palms: the sky above them and the sea below keep still.
        self.assertFalse(moved[:12].any(), 'the sky moved')
        self.assertFalse(moved[-20:].any(), 'the shallows moved')
        (still, still_later), out, log = self.run_of('palms', 0, 'palms')
        self.assertFalse(changed(still, still_later).any(), 'at quality 0 the palms keep still')

    def test_the_coral_sways_at_the_highest_qualities(self):
        (first, later), out, log = self.run_of('corals', 4, 'corals')
        self.check_log(out, log, 'swaying corals 1')
        coral = (first[..., 0] > first[..., 1] + 30)  # the pink and orange corals on the sand
        self.assertGreater(coral.mean(), 0.02, 'no corals in the picture')
        self.assertGreater(int(changed(first, later).sum()), 20, 'the coral does not sway')
        (still, still_later), out, log = self.run_of('corals', 2, 'corals')
        self.assertIn('swaying corals 0', out)
        self.assertFalse(changed(still, still_later).any(), 'at quality 2 the coral keeps still')


if __name__ == '__main__':
    unittest.main(verbosity=2)
