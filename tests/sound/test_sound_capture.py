"""The installed show as a person hears it, from the audio Wine's DirectSound writes into the captured
ALSA output: the surf at the level the sounds' volume asks, the built-in music when only music is on,
nothing when sound and music are off, or after the M key has muted them, the user's playlist in its order, and a
machine without an audio driver, where the show runs on silently and stores nothing that keeps sound off.

Wine's null output runs faster than the clock, so the capture is judged by its levels, spectra and the
order of what sounds, never by its durations. Captures stay in the test's work folder (below env/)."""
import os
import shutil
import subprocess
import sys
import time
import unittest
import wave

import numpy as np

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
LOG = r'C:\windows\system32\Quorvane.log'
# Without the optional BASS library (it is not shipped) the player says so, and plays on without it.
NO_BASS = 'Loading bass library FAILED!'
FIRST_FRAME = 'Start-up: the first frame was presented'
TITLE = 'Quorvane 3D Screensaver'
# A small window at the lowest graphics quality: the scene loads fast and the sound is what is tested.
SHOW_ARGS = ['/WINDOW=160x120']
# Seconds the show runs after its first frame at the least: three of start-up fade, then the steady sound.
RUN_SECONDS = 7.0
# The log line before the sound device opens (the capture begins about then).
SOUND_SET_UP = 'Init sounds'


def run_seconds(set_up_seconds):
    """How long the show runs after its first frame, so that the steady part of the capture (from 62 % of
    it on) comes after the start-up fade also when the set-up between the sound device's start and the
    first frame took `set_up_seconds` (a loaded machine): 0.62 (S + R) >= S + 3.2 holds for this R."""
    return max(RUN_SECONDS, 0.65 * set_up_seconds + 5.5)


def window_levels(mono, rate, seconds):
    n = int(seconds * rate)
    count = len(mono) // n
    return np.sqrt(np.mean(mono[:count * n].reshape(count, n) ** 2, axis=1))


def steady_part(samples):
    """The captured sound once the start-up fade is over: the last third, without the last twentieth
    (the release at the end)."""
    n = len(samples)
    return samples[int(n * 0.62):int(n * 0.95)]


def strongest_frequency(mono, rate, low=200.0, high=2500.0):
    spectrum = np.abs(np.fft.rfft(mono * np.hanning(len(mono))))
    freqs = np.fft.rfftfreq(len(mono), 1.0 / rate)
    band = (freqs >= low) & (freqs <= high)
    return float(freqs[band][np.argmax(spectrum[band])])


def averaged_spectrum(mono, rate, size=4096):
    """(frequencies, power) averaged over half-overlapping windows: smooth for noise, peaked for tones."""
    hop = size // 2
    count = (len(mono) - size) // hop
    window = np.hanning(size)
    power = sum(np.abs(np.fft.rfft(mono[i * hop:i * hop + size] * window)) ** 2 for i in range(count)) / count
    return np.fft.rfftfreq(size, 1.0 / rate), power


def peakiness(freqs, power, low, high):
    """The strongest bin between `low` and `high` Hz against the median of its neighbourhood."""
    band = np.nonzero((freqs >= low) & (freqs <= high))[0]
    return max(power[i] / np.median(power[max(0, i - 20):i + 21]) for i in band)


def volume_gain(percent):
    """The amplitude factor DirectSound gives a sound at `percent` (5000 log10 hundredths of a decibel)."""
    if percent <= 0:
        return 0.0
    hundredths = max(-10000.0, np.floor(5000.0 * np.log10(min(percent, 100) / 100.0) + 0.5))
    return 10.0 ** (hundredths / 2000.0)


# The generated levels (RMS over both channels) of the surf and of the sea heard under water.
SURF_RMS, UNDER_WATER_RMS = 0.18, 0.12


def ocean_level(full_level, band_fraction):
    """The combined RMS of the two ocean loops at the full level P: the surf at P b and the sea under
    water at P (1 - b), mapped into 15..75; band_fraction None is the camera outside the band, where both
    stay at P. The loops are unrelated: their powers add."""
    def mapped(v):
        return int(v * 0.01 * 60 + 15)
    if band_fraction is None:
        levels = (full_level, full_level)
    else:
        levels = (int(full_level * band_fraction), int(full_level * (1 - band_fraction)))
    return np.sqrt(sum((rms * volume_gain(mapped(v))) ** 2 for rms, v in zip((SURF_RMS, UNDER_WATER_RMS), levels)))


def write_tone_ogg(path, frequency, seconds):
    rate = 44100
    t = np.arange(int(seconds * rate)) / rate
    tone = (0.4 * np.sin(2 * np.pi * frequency * t) * 32767).astype('<i2')
    wav = path + '.wav'
    with wave.open(wav, 'wb') as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(np.repeat(tone, 2).tobytes())
    subprocess.run([shutil.which('oggenc'), '-Q', '-q', '2', '--serial', '7', '-o', path, wav], check=True)
    os.remove(wav)


class CaptureRun(h.InstalledShowCase):
    """A private environment with the installed programs for the whole class; each run sets its values."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: 0')

    def log(self, path=LOG):
        try:
            with open(self.env.host_path(path), 'rb') as f:
                return f.read().decode('latin-1').replace('\r\n', '\n')
        except OSError:
            return ''

    def capture(self, name, values, args=(), then=None):
        """Runs the show with the product-key values given, until RUN_SECONDS after its first frame (and,
        when `then` is given, calls it and runs RUN_SECONDS more), closes it as a user would; returns
        (log, samples (frames x channels) or None, rate)."""
        for value, data in values.items():
            if data is None:
                h.reg_delete(PRODUCT_KEY, value)
            else:
                h.reg_add(PRODUCT_KEY, value, data)
        folder = os.path.join(self.env.root, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        log_path = LOG
        if os.path.exists(self.env.host_path(log_path)):
            os.remove(self.env.host_path(log_path))
        path = os.path.join(folder, 'capture.wav')
        with h.Program(self.show, SHOW_ARGS + list(args), cwd=folder, audio_capture=path) as program:
            # The wait grows with the run's slowness and by the scene set-up time the show reports.
            deadline = h.Deadline(120)
            sound_start = None
            while FIRST_FRAME not in self.log(log_path) and not deadline.passed() and program.running():
                log = self.log(log_path)
                if sound_start is None and SOUND_SET_UP in log:
                    sound_start = time.time()
                deadline.add(h.setup_seconds(log))
                time.sleep(0.2)
            self.assertIn(FIRST_FRAME, self.log(log_path),
                          'the show never drew a frame; its log ends:\n' + self.log(log_path)[-3000:])
            seconds = run_seconds(time.time() - sound_start if sound_start else 0.0)
            time.sleep(seconds)
            if then:
                then()
                time.sleep(seconds)
            h.close_program_windows('quorshow.exe')
            self.assertEqual(program.wait_for_end(60, 'Release m_pD3D\n', lambda: self.log(log_path)), 0,
                             'the show did not end well when closed')
        log = self.log(log_path)
        with open(os.path.join(folder, 'Quorvane.log'), 'w') as f:
            f.write(log)
        if not os.path.exists(path) or os.path.getsize(path) <= 44:
            return log, None, 0
        samples, rate = h.read_captured_audio(path)
        return log, samples, rate

    def assert_clean_log(self, log):
        bad = [line for line in log.splitlines()
               if ('FAILED' in line or 'EXCEPTION' in line or 'error' in line) and NO_BASS not in line]
        self.assertEqual(bad, [], 'failures in the log')

    def assert_silent(self, samples, what):
        if samples is not None:
            self.assertLess(float(np.abs(samples).max()), 1e-3, what + ': the capture is not silent')


class OceanLevel(CaptureRun):
    def test_the_surf_is_heard_at_the_level_the_sounds_volume_asks(self):
        for percent in (100, 30):
            log, samples, rate = self.capture('sounds%d' % percent,
                                              {'SoundsVolumePercentage': '2: %d' % percent, 'DisableMusic': '2: 1'})
            self.assert_clean_log(log)
            for name in ('ocean_loop_stereo01.ogg', '_0005down.ogg', 'waverunner01.ogg'):
                self.assertIn('Loading sound %s\n' % name, log)
            self.assertIsNotNone(samples, 'nothing was captured')
            steady = steady_part(samples)
            # The camera's height shares the level out between the two loops, so the level lies between
            # the shares' least and greatest.
            level = float(np.sqrt(np.mean(steady ** 2)))
            levels = [ocean_level(percent, b) for b in [None] + list(np.linspace(0.01, 0.99, 50))]
            print('sounds at %d%%: steady level %.4f, expected %.4f to %.4f'
                  % (percent, level, min(levels), max(levels)))
            self.assertGreater(level, 0.8 * min(levels), 'the surf is too quiet at %d %%' % percent)
            self.assertLess(level, 1.25 * max(levels), 'the surf is too loud at %d %%' % percent)
            # Surf, not a tone: a smooth spectrum without peaks.
            freqs, power = averaged_spectrum(steady.mean(axis=1), rate)
            self.assertLess(peakiness(freqs, power, 100, 8000), 8.0, 'the capture is tonal, not surf')


class Music(CaptureRun):
    def test_the_built_in_music_plays_when_only_music_is_on(self):
        log, samples, rate = self.capture('music', {'DisableSound': '2: 1', 'DisableMusic': '2: 0'})
        self.assert_clean_log(log)
        self.assertNotIn('Loading sound', log)
        self.assertIsNotNone(samples, 'nothing was captured')
        level = float(np.sqrt(np.mean(steady_part(samples) ** 2)))
        steady = steady_part(samples.mean(axis=1))
        # The track (generated at an RMS of 0.133) at "MusicVolumePercentage" 50: -15 dB.
        expected = 0.133 * volume_gain(50)
        print('music: steady level %.4f, expected %.4f' % (level, expected))
        self.assertGreater(level, 0.6 * expected, 'the music is too quiet')
        self.assertLess(level, 1.6 * expected, 'the music is too loud')
        # Its notes are those of the tune, in D major: most half-second windows sound one of them.
        scale = {2, 4, 6, 7, 9, 11, 1}
        window = rate // 2
        in_tune = 0
        windows = len(steady) // window
        for i in range(windows):
            f = strongest_frequency(steady[i * window:(i + 1) * window], rate)
            midi = 69 + 12 * np.log2(f / 440.0)
            if abs(midi - round(midi)) < 0.3 and int(round(midi)) % 12 in scale:
                in_tune += 1
        self.assertGreater(in_tune / max(1, windows), 0.6, 'the capture is not the tune')


class Silence(CaptureRun):
    def test_silence_when_sound_and_music_are_off_or_muted(self):
        log, samples, _ = self.capture('off', {'DisableSound': '2: 1', 'DisableMusic': '2: 1'})
        self.assertNotIn('Loading sound', log)
        self.assertNotIn('Warning: DirectSound init failed!', log)
        self.assert_silent(samples, 'sound and music off')
        # The M key mutes sounds and music at once.
        mute = lambda: h.press_key(h.find_window(TITLE, program='quorshow.exe'), 'm')
        log, samples, _ = self.capture('muted', {'DisableSound': '2: 0', 'DisableMusic': '2: 0'}, then=mute)
        self.assertIn('Loading sound ocean_loop_stereo01.ogg\n', log)
        self.assertIsNotNone(samples, 'nothing was captured')
        mono = samples.mean(axis=1)
        n = len(mono)
        self.assertGreater(float(np.sqrt(np.mean(mono[int(n * 0.3):int(n * 0.45)] ** 2))), 0.01,
                           'nothing was heard before the mute')
        self.assert_silent(mono[int(n * 0.72):int(n * 0.95)], 'after the M key')


class Playlist(CaptureRun):
    def test_a_playlist_of_generated_files_plays_in_its_order(self):
        music = self.env.host_path(r'C:\users\Public\Music')
        os.makedirs(music, exist_ok=True)
        tones = [('one.ogg', 440.0), ('two.OGG', 660.0), ('three.ogg', 990.0)]
        for name, frequency in tones:
            write_tone_ogg(os.path.join(music, name), frequency, 1.2)
        playlist = ''.join(r'C:\users\Public\Music\%s' % name + '\n' for name, _ in tones)
        playlist += 'C:\\users\\Public\\Music\\missing.ogg\n'
        log, samples, rate = self.capture('playlist', {
            'DisableSound': '2: 1', 'DisableMusic': '2: 0', 'UsePlaylist': '2: 1', 'PlayList': playlist})
        self.assert_clean_log(log)
        self.assertIn('Playlist: 3 of 3 files can be played\n', log)
        self.assertIsNotNone(samples, 'nothing was captured')
        mono = samples.mean(axis=1)
        window = rate // 10
        levels = window_levels(mono, rate, 0.1)
        loud = levels > 0.25 * levels.max()
        heard = []
        for i in np.nonzero(loud)[0]:
            f = strongest_frequency(mono[i * window:(i + 1) * window], rate)
            nearest = min(tones, key=lambda tone: abs(tone[1] - f))
            if abs(nearest[1] - f) < 0.05 * nearest[1] and (not heard or heard[-1] != nearest[1]):
                heard.append(nearest[1])
        print('tones heard in turn:', heard)
        order = [f for _, f in tones]
        self.assertGreaterEqual(len(heard), 4, 'the playlist did not go round')
        # Whatever track the capture begins with, the next is always the one after it in the list.
        expected = [order[(order.index(heard[0]) + i) % 3] for i in range(len(heard))]
        self.assertEqual(heard, expected, 'the tracks did not play in their order')


class NoAudioDriver(CaptureRun):
    def test_without_an_audio_driver_the_show_runs_silently_and_keeps_the_users_choice(self):
        h.reg_add(r'HKCU\Software\Wine\Drivers', 'Audio', '')
        log, samples, _ = self.capture('nodriver', {'DisableSound': None, 'DisableMusic': None})
        self.assertIn('  InitDirectSound error: DirectSoundCreate8 returned ', log)
        self.assertIn('Warning: DirectSound init failed!\n', log)
        self.assertNotIn('Loading sound', log)
        self.assertNotIn('EXCEPTION', log)
        self.assert_silent(samples, 'no driver')
        self.assertIsNone(h.reg_query(PRODUCT_KEY, 'DisableSound'), 'a failed start was stored as a choice')
        self.assertIsNone(h.reg_query(PRODUCT_KEY, 'DisableMusic'), 'a failed start was stored as a choice')


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
