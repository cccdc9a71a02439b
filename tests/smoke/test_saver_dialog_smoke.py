"""The screensaver module starts under Wine and shows its settings dialog. (The show program's own tests are in
tests/shell.)"""
import unittest

import qvharness as h

TITLE = 'Quorvane 3D Screensaver'


class SaverDialog(unittest.TestCase):
    def test_dialog_appears_and_closes(self):
        work = h.fresh_workdir('saver')
        with h.Program(h.exe('quorsaver'), cwd=work) as program:
            window = h.find_window(TITLE + ' 1.2 Settings', program='quorsaver.scr')
            self.assertIsNotNone(window, 'the screensaver module showed no dialog')
            h.close_program_windows('quorsaver.scr')
            self.assertTrue(program.ended_after_dialog(), 'the module did not end after its dialog closed')


if __name__ == '__main__':
    unittest.main()
