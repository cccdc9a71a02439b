"""Both programs start under Wine: quorshow opens its window titled as the product and ends on a key
or on WM_CLOSE; quorsaver shows its settings dialog."""
import os
import unittest

import qvharness as h

TITLE = 'Quorvane 3D Screensaver'


class ShowWindow(unittest.TestCase):
    def start(self):
        work = h.fresh_workdir(self.id().rsplit('.', 1)[-1])
        program = h.Program(h.exe('quorshow'), cwd=work)
        self.addCleanup(program.__exit__)
        window = h.find_window(TITLE, program='quorshow.exe')
        self.assertIsNotNone(window, 'no window titled "%s" appeared' % TITLE)
        return work, program, window

    def test_window_draws_and_closes_on_a_key(self):
        work, program, window = self.start()
        # Windows of tests running alongside can cover this one on the shared display, and a screenshot
        # shows what is on the screen: raise the window and look again before judging it.
        for attempt in range(5):
            h.raise_window(window)
            shot = h.load_image(h.screenshot(os.path.join(work, 'window-%d.png' % attempt), window))
            w, h_ = shot.size
            top, bottom = shot.getpixel((w // 2, 5)), shot.getpixel((w // 2, h_ - 5))
            if top[2] > top[0] and top != bottom:
                break
        self.assertGreater(top[2], top[0], 'the top of the window is not sky blue: %s' % (top,))
        self.assertNotEqual(top, bottom, 'the window shows no gradient')
        self.assertEqual(h.press_key_until_exit(program, window, 'Escape'), 0,
                         'quorshow did not end on a key press')

    def test_window_closes_on_wm_close(self):
        _, program, _ = self.start()
        h.close_program_windows('quorshow.exe')
        self.assertEqual(program.wait(30), 0, 'quorshow did not end on WM_CLOSE')


class SaverDialog(unittest.TestCase):
    def test_dialog_appears_and_closes(self):
        work = h.fresh_workdir('saver')
        with h.Program(h.exe('quorsaver'), cwd=work) as program:
            window = h.find_window(TITLE + ' 1.2 Settings', program='quorsaver.scr')
            self.assertIsNotNone(window, 'the screensaver module showed no dialog')
            h.close_program_windows('quorsaver.scr')
            self.assertEqual(program.wait(30), 0)


if __name__ == '__main__':
    unittest.main()
