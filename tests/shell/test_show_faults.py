"""The installed show under faults that come while it runs or that it finds at its start: a music file of
the user's playlist is cut to nothing and deleted while it plays (the music goes on with the other files,
one log line tells it), and the log folder the maker's key names cannot be written (the log goes to the
system folder, its first line tells it). The show goes on through each and ends well when closed."""
import os
import sys
import time
import unittest

import numpy as np

import qvharness as h

sys.path.insert(0, os.path.join(os.environ.get('QV_SOURCE_DIR', ''), 'tests', 'sound'))
import test_sound_capture as sound  # noqa: E402  (the tone files and the frequency measure)

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
MAKER_KEY = r'HKLM\Software\Kelvatry'
FIRST_FRAME = 'Start-up: the first frame was presented'
SHOW_ARGS = ['/WINDOW=160x120']


class ShowFaults(h.InstalledShowCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: 0')
        cls.log_path = cls.env.host_path(h.SHOW_LOG)

    def start(self, folder_name, audio_capture=None):
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        folder = os.path.join(self.env.root, folder_name)
        os.makedirs(folder, exist_ok=True)
        capture = os.path.join(folder, 'capture.wav') if audio_capture else None
        program = h.Program(self.show, SHOW_ARGS, cwd=folder, audio_capture=capture)
        self.addCleanup(program.__exit__)
        deadline = time.time() + 180
        while FIRST_FRAME not in h.read_text(self.log_path) and time.time() < deadline and program.running():
            time.sleep(0.2)
        self.assertIn(FIRST_FRAME, h.read_text(self.log_path),
                      'the show never drew a frame; its log ends:\n' + h.read_text(self.log_path)[-3000:])
        return program, capture

    def wait_for_capture(self, program, capture, more_bytes, timeout=120):
        """Waits until `more_bytes` more sound were captured (the sound the show plays, not a clock);
        returns the capture's size then."""
        start = os.path.getsize(capture) if os.path.exists(capture) else 0
        deadline = time.time() + timeout
        while time.time() < deadline and program.running():
            size = os.path.getsize(capture) if os.path.exists(capture) else 0
            if size >= start + more_bytes:
                return size
            time.sleep(0.2)
        self.fail('the show played no more sound (%s running)' % program.running())

    def close(self, program):
        h.close_program_windows('quorshow.exe')
        # A teardown kill by Wine's server after the show released its device counts as an end (see
        # wait_for_end); a kill before that line does not.
        self.assertEqual(program.wait_for_end(60, 'Release m_pD3D\n', lambda: h.read_text(self.log_path)), 0,
                         'the show did not end well when closed')

    def test_a_playlist_file_cut_and_deleted_while_it_plays(self):
        music = self.env.host_path(r'C:\users\Public\Music')
        os.makedirs(music, exist_ok=True)
        tones = [('one.ogg', 440.0), ('two.ogg', 660.0), ('three.ogg', 990.0)]
        for name, frequency in tones:
            sound.write_tone_ogg(os.path.join(music, name), frequency, 1.2)
        for value, data in {'DisableSound': '2: 1', 'DisableMusic': '2: 0', 'UsePlaylist': '2: 1',
                            'PlayList': ''.join(r'C:\users\Public\Music\%s' % n + '\n' for n, _ in tones)}.items():
            h.reg_add(PRODUCT_KEY, value, data)
            self.addCleanup(h.reg_delete, PRODUCT_KEY, value)
        program, capture = self.start('playlist', audio_capture=True)
        # The start-up fade and a few rounds of the list, then its second file goes while the list
        # plays. On Linux the show's open file would keep its data after a deletion alone: it is cut to
        # nothing first, as when a file is overwritten or its drive goes.
        self.wait_for_capture(program, capture, 8 << 20)
        gone = os.path.join(music, 'two.ogg')
        os.truncate(gone, 0)
        os.remove(gone)
        at_deletion = os.path.getsize(capture)
        self.wait_for_capture(program, capture, 8 << 20)
        self.assertTrue(program.running(), 'the show ended when the file went')
        self.close(program)

        samples, rate = h.read_captured_audio(capture)
        self.assertIsNotNone(samples, 'nothing was captured')
        mono = samples.mean(axis=1)
        frame_bytes = (os.path.getsize(capture) - 44) / max(1, len(mono))
        deleted_at = int((at_deletion - 44) / frame_bytes)
        loudest = float(sound.window_levels(mono, rate, 0.1).max())

        def heard_in(part):
            window = rate // 10
            heard = []
            for i in range(len(part) // window):
                piece = part[i * window:(i + 1) * window]
                if float(np.sqrt(np.mean(piece ** 2))) < 0.25 * loudest:
                    continue
                f = sound.strongest_frequency(piece, rate)
                nearest = min(tones, key=lambda tone: abs(tone[1] - f))
                if abs(nearest[1] - f) < 0.05 * nearest[1] and (not heard or heard[-1] != nearest[1]):
                    heard.append(nearest[1])
            return heard

        before = heard_in(mono[:deleted_at])
        # From one track after the deletion on (the track playing then may still sound to its end).
        heard = heard_in(mono[deleted_at + int(1.5 * rate):])
        print('tones heard before the deletion:', before, 'after it:', heard)
        self.assertIn(660.0, before, 'the file to delete never played')
        self.assertNotIn(660.0, heard, 'the deleted file still sounds')
        self.assertGreaterEqual(heard.count(440.0), 2, 'the music did not go on with the other files')
        self.assertGreaterEqual(heard.count(990.0), 2, 'the music did not go on with the other files')

        log = h.read_text(self.log_path)
        told = [line for line in log.splitlines() if 'two.ogg' in line]
        # Told once: by the reader when the file went while it was open, or, when it went while closed
        # (only the playing track and the next one are open), by its failed opening; never at each round.
        if told and 'holds no sound any more' in told[0]:
            self.assertEqual(len(told), 1, 'the lost file is not told in one line:\n' + '\n'.join(told))
        else:
            self.assertEqual(len(told), 2, 'the lost file is not told once:\n' + '\n'.join(told))
            self.assertIn('FAILED', told[0])
            self.assertIn('cannot be opened and is skipped', told[1])
        self.assertNotIn('EXCEPTION', log)

    def test_a_log_folder_that_cannot_be_written(self):
        # A file where the folder should be: nothing can be created inside it.
        blocked = self.env.host_path(r'C:\blocked')
        with open(blocked, 'w') as f:
            f.write('not a folder')
        self.addCleanup(os.remove, blocked)
        h.reg_add(MAKER_KEY, 'LogsRootDir', r'C:\blocked')
        self.addCleanup(h.reg_delete, MAKER_KEY, 'LogsRootDir')
        program, _ = self.start('logs')
        self.assertTrue(program.running())
        self.close(program)
        log = h.read_text(self.log_path)
        line = 'The log cannot be written to "C:\\blocked\\Quorvane.log": it is written here instead\n'
        self.assertEqual(log.count(line), 1, log[:2000])
        self.assertLess(log.find(line), log.find(FIRST_FRAME), 'the failed folder is not told at the start')
        self.assertIn('Deleting resources completed', log)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1] + sys.argv[1:])
