"""The generated surf as a person hears it, from the generator itself: the birds over the surf are picked
out (every phrase stands over the wash in its own band, where it would otherwise be lost), yet stay in the
background; the swells do not repeat within half a minute of listening; and at the default volumes the surf
is about as loud as the tune. The generator is run twice, with and without the birds; the difference is the
birds."""
import os
import sys
import unittest

import numpy as np

TOOLS = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..', '..', 'tools')
sys.path.insert(0, os.path.join(TOOLS, 'content', 'sounds'))

import ambience  # noqa: E402
import music  # noqa: E402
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
        # A bird every few seconds along the shore.
        self.assertGreaterEqual(len(runs), 6, 'the birds sing fewer than six phrases')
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
            # the whole band, but only just: a listener picks them out, and a spectrogram shows them, when
            # they stand over it.
            self.assertGreater(ratio, 0.0, 'the bird at %.2f s is lost in the surf' % (at / RATE))
            self.assertLess(ratio, 6.0, 'the bird at %.2f s is shrill over the surf' % (at / RATE))

    def test_the_swells_do_not_repeat_within_half_a_minute(self):
        seconds = self.surf.shape[1] / RATE
        self.assertGreaterEqual(seconds, 30.0, 'the surf loops after %.1f s' % seconds)
        # The loudness of the loop as it plays on, in tenths of a second: no lag up to half a minute
        # brings it back (a loop repeating within it correlates fully at its length).
        mono = np.tile(self.with_birds.mean(axis=0), 2)
        step = RATE // 10
        count = len(mono) // step
        loudness = np.sqrt(np.mean(mono[:count * step].reshape(count, step) ** 2, axis=1))
        loudness -= loudness.mean()
        lags = range(20, 301)
        correlation = [float(np.dot(loudness[:count - 300], loudness[lag:lag + count - 300]) /
                             np.sqrt(np.dot(loudness[:count - 300], loudness[:count - 300]) *
                                     np.dot(loudness[lag:lag + count - 300], loudness[lag:lag + count - 300])))
                       for lag in lags]
        best = int(np.argmax(correlation))
        print('the swells correlate by %.2f at most, after %.1f s' % (correlation[best], lags[best] / 10.0))
        self.assertLess(correlation[best], 0.6, 'the swells repeat after %.1f s' % (lags[best] / 10.0))

    def test_the_surf_sits_with_the_tune_at_the_default_volumes(self):
        rms = lambda x: float(np.sqrt(np.mean(x ** 2)))
        # The default volumes of both are 50 %: the ocean's maps into 15..75 (45 %), the music stays at 50 %;
        # DirectSound gives 5000 log10(percent / 100) hundredths of a decibel.
        gain = lambda percent: (percent / 100.0) ** 2.5
        surf = gain(int(50 * 0.6 + 15)) * rms(self.with_birds)
        tune = gain(50) * rms(music.island_tune())
        difference = 20 * np.log10(surf / tune)
        print('the surf is %.1f dB against the tune' % difference)
        self.assertGreater(difference, -2.0, 'the surf is under the tune')
        self.assertLess(difference, 3.0, 'the surf drowns the tune')

    def test_the_birds_leave_the_surfs_level_alone(self):
        rms = lambda x: float(np.sqrt(np.mean(x ** 2)))
        self.assertAlmostEqual(rms(self.with_birds), rms(self.surf), delta=0.1 * rms(self.surf))


if __name__ == '__main__':
    unittest.main()
