"""The generated surf as a person hears it, from the generator itself: the birds over the surf are heard
(their chirps stand near the wash's level in their own band, where they would otherwise be lost), yet stay
in the background. The generator is run twice, with and without the birds; the difference is the birds."""
import os
import sys
import unittest

import numpy as np

TOOLS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'tools')
sys.path.insert(0, os.path.join(TOOLS, 'content', 'sounds'))

import ambience  # noqa: E402
import sound_synth  # noqa: E402

RATE = sound_synth.RATE
# The band the chirps sing in, and the length of a look (about one chirp).
BIRD_BAND = (2400.0, 4800.0)
LOOK = int(0.05 * RATE)


def band_energy(x, low, high):
    spectrum = np.abs(np.fft.rfft(x * np.hanning(len(x)))) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / RATE)
    return float(spectrum[(freqs >= low) & (freqs < high)].sum())


class SurfBirds(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        level = ambience.BIRD_LEVEL
        cls.with_birds = ambience.ocean()
        try:
            ambience.BIRD_LEVEL = 0.0
            cls.surf = ambience.ocean()
        finally:
            ambience.BIRD_LEVEL = level

    def phrases(self):
        """(start sample, end sample) of each bird phrase: runs of the birds' loud parts, both sides."""
        birds = np.abs(self.with_birds - self.surf).sum(axis=0)
        power = np.convolve(birds ** 2, np.ones(LOOK) / LOOK, 'same')
        loud = power > 0.02 * float(np.max(power))
        edges = np.flatnonzero(np.diff(loud.astype(int)))
        runs = []
        for start, end in zip(edges[::2], edges[1::2]):
            if not runs or start - runs[-1][1] > RATE // 2:
                runs.append([start, end])
            else:
                runs[-1][1] = end
        return runs

    def test_every_phrase_is_heard_over_the_wash_but_stays_behind_it(self):
        runs = self.phrases()
        self.assertGreaterEqual(len(runs), 3, 'the birds sing fewer than three phrases')
        birds = self.with_birds - self.surf
        for start, end in runs:
            # The side the bird is on, its loudest look, against the surf at the same moment in its band.
            channel = int(np.argmax((birds[:, start:end] ** 2).sum(axis=1)))
            energy = np.convolve(birds[channel, start:end] ** 2, np.ones(LOOK), 'valid')
            at = start + int(np.argmax(energy))
            ratio = 10 * np.log10(band_energy(birds[channel, at:at + LOOK], *BIRD_BAND) /
                                  band_energy(self.surf[channel, at:at + LOOK], *BIRD_BAND))
            print('phrase at %.2f s (channel %d): %.1f dB against the surf in its band' % (at / RATE, channel, ratio))
            # Tones in a critical band (about a sixth of this band) are heard some 8 dB under the noise of
            # the whole band; far under that they are lost.
            self.assertGreater(ratio, -9.0, 'the bird at %.2f s is lost in the surf' % (at / RATE))
            self.assertLess(ratio, 6.0, 'the bird at %.2f s is shrill over the surf' % (at / RATE))

    def test_the_birds_leave_the_surfs_level_alone(self):
        rms = lambda x: float(np.sqrt(np.mean(x ** 2)))
        self.assertAlmostEqual(rms(self.with_birds), rms(self.surf), delta=0.1 * rms(self.surf))


if __name__ == '__main__':
    unittest.main()
