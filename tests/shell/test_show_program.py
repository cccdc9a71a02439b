"""The installed show program as a person meets it: it runs full screen until a key or a mouse move ends
it, keeps one screensaver at a time, tells a missing resource file, and logs its start and its shutdown
in order. Every test runs in a Wine environment of its own, with the programs installed."""
import os
import time
import unittest

import qvharness as h

TITLE = 'Quorvane 3D Screensaver'
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
MAKER_KEY = r'HKLM\Software\Kelvatry'


class InstalledShow(unittest.TestCase):
    """One private environment with the installed programs for the whole class."""

    @classmethod
    def setUpClass(cls):
        cls.env = h.PrivateEnvironment(cls.__name__)
        cls.env.__enter__()
        cls.show = cls.env.install()
        cls.log_path = cls.env.host_path(r'C:\windows\system32\Quorvane.log')

    @classmethod
    def tearDownClass(cls):
        cls.env.__exit__(None, None, None)

    def start(self, *args):
        program = h.Program(self.show, list(args), cwd=self.env.root)
        self.addCleanup(program.__exit__)
        return program

    def log(self):
        try:
            with open(self.log_path, 'rb') as f:
                return f.read().decode('latin-1').replace('\r\n', '\n')
        except OSError:
            return ''

    def wait_for_log(self, text, timeout=60.0, after=0):
        deadline = time.time() + timeout
        while time.time() < deadline:
            log = self.log()
            if text in log[after:]:
                return log
            time.sleep(0.2)
        self.fail('the log never showed %r; it holds:\n%s' % (text, self.log()[-3000:]))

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
        program = self.start()
        window = self.window(program)
        self.wait_for_log('Sound initialization completed')
        self.assertEqual(h.press_key_until_exit(program, window, 'space'), 0, 'a key did not end the screensaver')
        self.assert_in_order(self.log(), [
            '- %s 1.2 (' % TITLE,
            '- Architecture: x64\n',
            '- Build Hash: ',
            '- Installation directory: C:\\Program Files\\Quorvane 3D Screensaver\n',
            '- Reading m_Settings\n',
            '- Setting graphics quality: ',
            'Sound initialization...\n',
            'Sound initialization completed\n',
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
        self.wait_for_log('Sound initialization completed')
        for step in range(20):
            h._x('xdotool', 'mousemove', str(200 + step), '200')
            if program.wait(0.5) is not None:
                break
        self.assertEqual(program.wait(10), 0, 'moving the mouse did not end the screensaver')

    def test_a_second_start_takes_over_from_the_first(self):
        first = self.start()
        self.window(first)
        self.wait_for_log('Sound initialization completed')
        started = time.time()
        second = self.start()
        self.assertEqual(first.wait(20), 0, 'the first screensaver did not end when the second started')
        self.assertLess(time.time() - started, 15)
        self.assertTrue(second.running(), 'the second screensaver did not go on running')
        self.wait_for_log('Sound initialization completed')
        h.close_program_windows('quorshow.exe')
        self.assertEqual(second.wait(30), 0)


class MissingResources(InstalledShow):
    def test_shownores_tells_the_user_and_ends(self):
        program = self.start('/SHOWNORES')
        box = h.find_window('Error!', program='quorshow.exe')
        self.assertIsNotNone(box, 'no message box titled "Error!" appeared')
        h.press_key(box, 'Return')
        self.assertEqual(program.wait(30), 0)


class FrameRateChoice(InstalledShow):
    def test_the_f_key_choice_is_stored_at_exit(self):
        h.reg_add(MAKER_KEY, 'EnableShowFPS', '1')
        self.addCleanup(h.reg_delete, MAKER_KEY, 'EnableShowFPS')
        program = self.start()
        window = self.window(program)
        self.wait_for_log('Sound initialization completed')
        time.sleep(1.0)
        h.press_key(window, 'f')
        time.sleep(0.5)
        h.close_program_windows('quorshow.exe')
        self.assertEqual(program.wait(30), 0)
        self.assertEqual(h.reg_query(PRODUCT_KEY, 'ShowFPS'), ('REG_SZ', '2: 1'))


if __name__ == '__main__':
    unittest.main()
