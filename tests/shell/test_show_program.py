"""The installed show program as a person meets it: it runs full screen until a key or a mouse move ends
it, keeps one screensaver at a time, tells a missing resource file, and logs its start and its shutdown
in order. Every test runs in a Wine environment of its own, with the programs installed."""
import os
import shutil
import signal
import time
import unittest

import qvharness as h

TITLE = 'Quorvane 3D Screensaver'
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
MAKER_KEY = r'HKLM\Software\Kelvatry'


class InstalledShow(h.InstalledShowCase):
    """One private environment with the installed programs for the whole class."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log_path = cls.env.host_path(h.SHOW_LOG)

    def start(self, *args, keep_log=False, full_screen=False):
        """Starts the installed show; a small window unless the test is about the full screen (the
        island costs much less to draw in 320 x 240 pixels)."""
        # Each run writes the log anew: the old one goes first, so waiting for a line sees this run's.
        if not keep_log and os.path.exists(self.log_path):
            os.remove(self.log_path)
        if not full_screen and '/SHOWNORES' not in args and '/SHOWEXCEPTION' not in args:
            args = args + ('/WINDOW=320x240',)
        program = h.Program(self.show, list(args), cwd=self.env.root)
        self.addCleanup(program.__exit__)
        return program

    def log(self):
        try:
            with open(self.log_path, 'rb') as f:
                return f.read().decode('latin-1').replace('\r\n', '\n')
        except OSError:
            return ''

    def wait_for_log(self, text, timeout=60.0, after=0, program=None):
        log = h.wait_for_log(self.log, text, timeout, program=program, after=after)
        if log is None:
            self.fail('the log never showed %r; it holds:\n%s' % (text, self.log()[-3000:]))
        return log

    def ended(self, program, timeout=30):
        """The exit code of a show asked to end (a teardown killed by the Wine server counts as 0)."""
        return program.wait_for_end(timeout, 'Release m_pD3D\n', self.log)

    def window(self, program, title=TITLE):
        window = h.find_window(title, program='quorshow.exe')
        self.assertIsNotNone(window, 'no window titled "%s" appeared' % title)
        return window

    def assert_in_order(self, text, lines):
        at = 0
        for line in lines:
            found = text.find(line, at)
            self.assertGreaterEqual(found, 0, '%r missing (or out of order) in the log:\n%s' % (line, text[-4000:]))
            at = found + len(line)


class Screensaver(InstalledShow):
    def test_a_key_ends_it_and_the_log_holds_start_and_shutdown_in_order(self):
        program = self.start(full_screen=True)
        window = self.window(program)
        self.wait_for_log('Start-up: the first frame was presented')
        self.assertEqual(h.press_key_until_exit(program, window, 'space', last_line='Release m_pD3D\n', log=self.log), 0,
                         'a key did not end the screensaver')
        self.assert_in_order(self.log(), [
            '- %s 1.2 (' % TITLE,
            '- Architecture: x64\n',
            '- Build Hash: ',
            '- Installation directory: C:\\Program Files\\Quorvane 3D Screensaver\n',
            '- Reading m_Settings\n',
            '- Setting graphics quality: ',
            # The scene starts the sound itself, in its set-up.
            'Init sounds\n',
            'Start-up: the first frame was presented ',
            'Deleting resources...\n',
            'Delete m_pMainScene\n',
            'Delete sounds\n',
            'Releasing DirectSound\n',
            'Releasing managers\n',
            'Deleting resources completed\n',
            'Release m_pd3dDevice\n',
            'Release m_pD3D\n',
        ])
        # A sound device that did not start this time is not a choice the user made.
        self.assertIsNone(h.reg_query(PRODUCT_KEY, 'DisableSound'))
        self.assertIsNone(h.reg_query(PRODUCT_KEY, 'DisableMusic'))

    def test_a_mouse_move_ends_it_when_the_user_chose_so(self):
        # "Exit on mouse move" of the settings dialog.
        h.reg_add(PRODUCT_KEY, 'DisableOnMouseActivate', '2: 0')
        self.addCleanup(h.reg_delete, PRODUCT_KEY, 'DisableOnMouseActivate')
        # With "Look around" on (the default), the mouse turns the view instead.
        h.reg_add(PRODUCT_KEY, 'LookAround', '2: 0')
        self.addCleanup(h.reg_delete, PRODUCT_KEY, 'LookAround')
        program = self.start()
        window = self.window(program)
        self.wait_for_log('Start-up: the first frame was presented')
        for step in range(20):
            h._x('xdotool', 'mousemove', str(200 + step), '200')
            if program.wait(0.5) is not None:
                break
        self.assertEqual(self.ended(program, 10), 0, 'moving the mouse did not end the screensaver')

    def test_a_second_start_takes_over_from_the_first(self):
        first = self.start()
        self.window(first)
        self.wait_for_log('Start-up: the first frame was presented')
        started = time.time()
        second = self.start(keep_log=True)
        # The new instance writes the log anew, so the first's last line can be gone before it is read.
        # A kill is an end too: the Wine server's after the first's last thread ended, or the new
        # instance's once the one second it gives the first to let go has passed (it logs "Ended a
        # hung instance").
        self.assertIn(self.ended(first, 20), (0, -signal.SIGKILL),
                      'the first screensaver did not end when the second started')
        self.assertLess(time.time() - started, h.limit(15))
        self.assertTrue(second.running(), 'the second screensaver did not go on running')
        self.wait_for_log('Start-up: the first frame was presented')
        h.close_program_windows('quorshow.exe')
        self.assertEqual(self.ended(second), 0)


class Keys(InstalledShow):
    def region(self, box):
        shot = h.load_image(h.screenshot(os.path.join(self.env.root, 'keys.png')))
        pixels = list(shot.crop(box).getdata())
        mean = sum(sum(p) for p in pixels) / (3.0 * len(pixels))
        white = sum(1 for p in pixels if min(p) > 200)
        return mean, white

    @staticmethod
    def coarse(image):
        """The mean colours of an 8 x 6 grid over a picture, as one list of numbers."""
        from PIL import Image
        small = image.resize((8, 6), resample=Image.BOX)
        return [c for pixel in small.getdata() for c in pixel]

    def test_help_screenshot_and_settings_keys(self):
        program = self.start()
        window = self.window(program)
        self.wait_for_log('Start-up: the first frame was presented')
        # F1 lays the key list on a dark panel in the top left corner, over whatever the scene shows.
        box = (8, 8, 120, 60)
        # The sky of the first frames, after the black loading screen.
        deadline = h.Deadline(60)
        before, _ = self.region(box)
        while before < 60 and not deadline.passed():
            time.sleep(0.5)
            before, _ = self.region(box)
        # A press can be lost while the machine is busy: press again when no panel came (a press that
        # did arrive shows the panel long before the next one).
        for attempt in range(3):
            h.press_key(window, 'F1')
            deadline = h.Deadline(15)
            mean, white = self.region(box)
            while (mean > before * 0.75 or white < 30) and not deadline.passed():
                time.sleep(0.3)
                mean, white = self.region(box)
            if mean <= before * 0.75:
                break
        self.assertLess(mean, before * 0.75, 'F1 laid no panel over the scene')
        self.assertGreater(white, 30, 'the help panel holds no text')

        pictures = self.env.host_path(r'C:\users\root\Pictures')
        h.press_key(window, 'p')
        deadline = h.Deadline(20)
        shots = []
        while not shots and not deadline.passed():
            shots = [f for f in os.listdir(pictures) if f.startswith('Quorvane ') and f.endswith('.jpg')]
            time.sleep(0.3)
        self.assertTrue(shots, 'P saved no screenshot in the Pictures folder')
        # The picture is the frame on the screen (the help panel over the scene), not a black one.
        self.wait_for_log('Screenshot saved: ')
        picture = h.load_image(os.path.join(pictures, shots[0]))
        screen = h.load_image(h.screenshot(os.path.join(self.env.root, 'screen.png'), window))
        self.assertEqual(picture.size, screen.size)
        differences = [abs(a - b) for a, b in zip(self.coarse(picture), self.coarse(screen))]
        self.assertGreater(sum(self.coarse(picture)) / len(differences), 40, 'the screenshot is black')
        self.assertLess(sum(differences) / len(differences), 25, 'the screenshot is not the frame on the screen')

        # S ends the screensaver and opens the settings module after the shutdown.
        h.press_key(window, 's')
        settings = h.find_window(TITLE + ' 1.2 Settings', timeout=30, program='Quorvane 3D Screensaver.scr')
        self.assertIsNotNone(settings, 'the settings module did not open')
        self.assertIn('Opening settings window: C:\\windows\\system32\\Quorvane 3D Screensaver.scr ... succeeded\n',
                      self.log())
        self.assertTrue(program.running(), 'the show did not wait for the settings window')
        h.close_program_windows('Quorvane 3D Screensaver.scr')
        self.assertEqual(self.ended(program), 0)


class Modes(InstalledShow):
    def test_a_wallpaper_start_does_not_ask_the_screensaver_to_quit(self):
        screensaver = self.start()
        self.window(screensaver)
        self.wait_for_log('Start-up: the first frame was presented')
        wallpaper = self.start('/w', keep_log=True)
        wallpaper_log = self.env.host_path(r'C:\windows\system32\Quorvane Wallpaper.log')
        deadline = h.Deadline(30)
        while not deadline.passed() and 'Architecture: x64' not in h.read_text(wallpaper_log):
            time.sleep(0.2)
        self.assertIn('Quorvane 3D Animated Wallpaper 1.2 (', h.read_text(wallpaper_log),
                      'the wallpaper did not start its own log')
        # The screensaver looks at its quit event every frame: a while of frames after the wallpaper made
        # its device (it settles with the other instance before) shows whether it was asked to quit.
        self.assertIsNotNone(h.wait_for_log(lambda: h.read_text(wallpaper_log), 'Using device: ', 60),
                             'the wallpaper made no device')
        time.sleep(h.limit(2.0))
        # This desktop has no window to host the wallpaper yet: its error box takes the focus, which ends
        # a screensaver; what must never end it is the other mode's start.
        self.assertNotIn('Quit requested by another instance', self.log())
        self.assertIn('Quorvane 3D Screensaver 1.2 (', self.log(), "the wallpaper wrote into the screensaver's log")
        wallpaper.kill()
        screensaver.kill()


class HungInstance(InstalledShow):
    """A screensaver that no longer answers its quit event is ended by the next start, but only when it
    is this very program; another program holding the name is never touched."""

    def freeze(self, program):
        os.kill(program.process.pid, signal.SIGSTOP)
        self.addCleanup(self.thaw, program)

    @staticmethod
    def thaw(program):
        if program.running():
            os.kill(program.process.pid, signal.SIGCONT)

    def test_a_hung_instance_of_this_program_is_ended(self):
        hung = self.start()
        self.window(hung)
        self.wait_for_log('Start-up: the first frame was presented')
        self.freeze(hung)
        second = self.start(keep_log=True)
        # Ended with exit code 9; a frozen process is taken down by the Wine server's kill signal.
        self.assertIn(hung.wait(60), (9, -signal.SIGKILL), 'the hung screensaver was not ended')
        self.assertIn('Ended a hung instance (process ', self.log())
        self.wait_for_log('Start-up: the first frame was presented', after=0)
        self.assertTrue(second.running(), 'the new screensaver did not take over')
        h.close_program_windows('quorshow.exe')
        self.assertEqual(self.ended(second), 0)

    def test_another_program_holding_the_name_is_left_alone_and_the_start_fails(self):
        other_dir = self.env.host_path(r'C:\Other')
        os.makedirs(other_dir, exist_ok=True)
        shutil.copy2(self.env.host_path(self.show), os.path.join(other_dir, 'Other 3D Screensaver.exe'))
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        other = h.Program(r'C:\Other\Other 3D Screensaver.exe', ['/WINDOW=320x240'], cwd=self.env.root)
        self.addCleanup(other.__exit__)
        self.wait_for_log('Start-up: the first frame was presented')
        self.freeze(other)
        started = time.time()
        ours = self.start(keep_log=True)
        code = ours.wait(60)
        self.assertIsNotNone(code, 'the start neither ran nor gave up')
        self.assertNotEqual(code, 0, 'a start that could not run ended with success')
        self.assertLess(time.time() - started, h.limit(45))
        self.assertTrue(other.running(), "another program holding the screensaver's name was ended")
        self.thaw(other)
        other.kill()


class MissingResources(InstalledShow):
    def test_shownores_tells_the_user_in_their_language_and_ends(self):
        for language, caption in (('en', 'Error!'), ('de', 'Fehler!')):
            h.reg_add(PRODUCT_KEY, 'Language', '3: ' + language)
            program = self.start('/SHOWNORES')
            box = h.find_window(caption, program='quorshow.exe')
            self.assertIsNotNone(box, 'no message box titled "%s" appeared' % caption)
            h.press_key(box, 'Return')
            self.assertEqual(self.ended(program), 0)
        h.reg_add(PRODUCT_KEY, 'Language', '3: en')


class FrameRateChoice(InstalledShow):
    def test_the_f_key_choice_is_stored_at_exit(self):
        h.reg_add(MAKER_KEY, 'EnableShowFPS', '1')
        self.addCleanup(h.reg_delete, MAKER_KEY, 'EnableShowFPS')
        program = self.start()
        window = self.window(program)
        self.wait_for_log('Start-up: the first frame was presented')
        # The close request is a posted message, which a window takes before input: closing right after
        # the key press can end the show before it sees the key. So the counter must show first.
        before = self.counter_pixels()
        shown = False
        for attempt in range(3):
            h.press_key(window, 'f')
            deadline = h.Deadline(15)
            while not shown and not deadline.passed():
                time.sleep(0.3)
                shown = self.counter_pixels() > before + 20
            if shown:
                break
        self.assertTrue(shown, 'F showed no frame rate counter')
        h.close_program_windows('quorshow.exe')
        self.assertEqual(self.ended(program), 0)
        self.assertEqual(h.reg_query(PRODUCT_KEY, 'ShowFPS'), ('REG_SZ', '2: 1'))

    def counter_pixels(self):
        """Pixels of the counter's pale yellow text in the top left corner (the sky there is blue)."""
        shot = h.load_image(h.screenshot(os.path.join(self.env.root, 'fps.png')))
        return sum(1 for r, g, b in shot.crop((8, 8, 110, 32)).getdata() if r > 180 and g > 180 and b < min(r, g) - 40)


if __name__ == '__main__':
    unittest.main()
