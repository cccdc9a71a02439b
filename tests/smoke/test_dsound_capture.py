"""DirectSound under Wine plays into the captured ALSA output: the tone is found at its frequency."""
import os
import unittest

import qvharness as h


class DirectSoundCapture(unittest.TestCase):
    def test_tone_is_captured_at_its_frequency(self):
        work = h.fresh_workdir()
        capture = os.path.join(work, 'tone.wav')
        code, out = h.run(h.exe('dsound_tone'), ['1000'], cwd=work, audio_capture=capture, timeout=60)
        self.assertEqual(code, 0, out)
        samples, rate = h.read_captured_audio(capture)
        mono = samples.mean(axis=1)
        loud = abs(mono) > 0.05
        self.assertTrue(loud.any(), 'the capture is silent')
        # The sounding part: from the first to the last loud sample.
        first, last = loud.argmax(), len(loud) - loud[::-1].argmax()
        tone = mono[first:last]
        self.assertGreater(len(tone) / rate, 0.8, 'the tone is shorter than it was played')
        self.assertAlmostEqual(h.dominant_frequency(tone, rate), 1000.0, delta=5.0)
        self.assertGreater(h.rms(tone), 0.1)


if __name__ == '__main__':
    unittest.main()
