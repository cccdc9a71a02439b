"""The show program as a wallpaper behind the icons of a stand-in desktop (Wine's own desktop has no
"Progman", "WorkerW" or "SHELLDLL_DefView" windows): it attaches to the worker window behind the icons,
renders there, pauses while a screensaver runs, stops when the user sets another wallpaper, follows its
tray commands, comes back when the desktop is made anew, and gives the desktop back at exit and after a
crash. One Wine environment of its own (a Windows 10 prefix) for the whole sequence."""
import os
import signal
import time
import unittest

import qvharness as h

PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
MAKER_KEY = r'HKLM\Software\Kelvatry'
USER_MAKER_KEY = r'HKCU\Software\Kelvatry'
RUN_KEY = r'HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
DESKTOP_KEY = r'HKCU\Control Panel\Desktop'
WM_COMMAND = 0x111


def cpu_seconds(pid):
    """User and system time of a process (all its threads), in seconds."""
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / float(os.sysconf('SC_CLK_TCK'))


def band_mean(image, top, bottom):
    """The mean colour of the rows from `top` to `bottom` of a picture, as three integers."""
    rgb = image.convert('RGB')
    width = rgb.size[0]
    totals = [0, 0, 0]
    pixels = 0
    for y in range(top, bottom, 4):
        for x in range(0, width, 4):
            for c, v in enumerate(rgb.getpixel((x, y))):
                totals[c] += v
            pixels += 1
    return tuple(t // max(1, pixels) for t in totals)


class Wallpaper(h.InstalledShowCase):
    @classmethod
    def prepare(cls):
        # The desktop-child form needs Windows 8 or later and composition, as on the users' machines.
        h.wine('winecfg', '/v', 'win10')

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.log_path = cls.env.host_path(r'C:\windows\system32\Quorvane Wallpaper.log')
        cls.desktop_log = os.path.join(cls.env.root, 'desktop.log')
        cls.desktop = cls.start_desktop()
        cls.wallpaper = None

    @classmethod
    def tearDownClass(cls):
        for program in (cls.wallpaper, cls.desktop):
            if program:
                program.__exit__(None, None, None)
        super().tearDownClass()

    @classmethod
    def start_desktop(cls):
        desktop = h.Program(h.exe('qv_desktop'), ['/run', h.windows_path(cls.desktop_log)], cwd=cls.env.root)
        deadline = h.Deadline(30)
        while 'desktop up' not in h.read_text(cls.desktop_log).split('desktop down')[-1] and not deadline.passed():
            time.sleep(0.2)
        return desktop

    @classmethod
    def start_wallpaper(cls, *args):
        if os.path.exists(cls.log_path):
            os.remove(cls.log_path)
        cls.wallpaper = h.Program(cls.show, ['/w'] + list(args), cwd=cls.env.root)
        return cls.wallpaper

    def tool(self, *args):
        code, out = h.run(h.exe('qv_desktop'), list(args), cwd=self.env.root, timeout=30)
        return code, out.strip()

    def post(self, msg, wparam=0, lparam=0):
        code, _ = self.tool('/post', str(msg), str(wparam), str(lparam))
        self.assertEqual(code, 0, 'no wallpaper window to post to')

    def where(self):
        return self.tool('/where')[1].splitlines()[-1]

    def log(self):
        return h.read_text(self.log_path)

    def wait_for(self, condition, what, timeout=60.0):
        deadline = h.Deadline(timeout)
        while not deadline.passed():
            if condition():
                return
            time.sleep(0.25)
        self.fail('%s did not happen; the wallpaper log ends:\n%s' % (what, self.log()[-2500:]))

    def wait_for_log(self, text, timeout=60.0):
        self.wait_for(lambda: text in self.log(), 'the log line %r' % text, timeout)

    def desktop_messages(self):
        return h.read_text(self.desktop_log).count('0x052C 13 1')

    def desktop_state(self):
        return [h.reg_query(DESKTOP_KEY, name) for name in ('WallPaper', 'WallpaperStyle')]

    def test_1_renders_frames_behind_the_icons(self):
        # A capture run of the wallpaper: its frames are the island's, saved from the back buffer of the
        # window behind the icons (Wine draws a window that lives in another program's window off
        # screen, so the screen itself does not show them).
        picture = os.path.join(self.env.root, 'Quorvane01.jpg')
        if os.path.exists(picture):
            os.remove(picture)
        capture = self.start_wallpaper('/TESTINGMODE=1,1,0')
        self.assertEqual(capture.wait_for_end(120, 'Release m_pD3D\n', self.log), 0)
        self.assertIn('Wallpaper window host: WorkerW\n', self.log(), 'the desktop: ' + self.tool('/list')[1])
        desktop = h.read_text(self.desktop_log)
        self.assertIn('0x052C 13 0\n0x052C 13 1\n', desktop)
        self.assertTrue(os.path.exists(picture), 'the capture run saved no picture')
        image = h.load_image(picture)
        width, height = image.size
        # The mean colours of the top and the bottom fifth: a single pixel may lie under a drifting cloud.
        sky, sea = band_mean(image, 0, height // 5), band_mean(image, height * 4 // 5, height)
        self.assertGreater(sky[2], sky[0], 'the top of the frame is no sky: %s' % (sky,))
        self.assertNotEqual(sky, sea)

    def test_1b_attaches_behind_the_icons(self):
        self.start_wallpaper()
        self.wait_for_log('Scene set-up took ')
        self.assertIn('Wallpaper window host: WorkerW\n', self.log(), 'the desktop: ' + self.tool('/list')[1])
        self.wait_for(lambda: self.where() == 'WorkerW visible', 'the wallpaper window in the worker window')

    def test_2_tray_commands_change_the_registry(self):
        self.post(WM_COMMAND, 1006)
        self.wait_for(lambda: h.reg_query(RUN_KEY, 'KelvatryAnimatedWallpaper') is not None, 'the autostart entry')
        self.assertEqual(h.reg_query(RUN_KEY, 'KelvatryAnimatedWallpaper'), ('REG_SZ', '"%s" /w' % self.show))
        self.post(WM_COMMAND, 1006)
        self.wait_for(lambda: h.reg_query(RUN_KEY, 'KelvatryAnimatedWallpaper') is None, 'the autostart entry gone')
        for command, value in ((1008, 'SoundsInWallpaper'), (1009, 'MusicInWallpaper')):
            before = h.reg_query(USER_MAKER_KEY, value)
            self.post(WM_COMMAND, command)
            self.wait_for(lambda: h.reg_query(USER_MAKER_KEY, value) not in (None, before), value + ' changed')
            on = h.reg_query(USER_MAKER_KEY, value)
            self.post(WM_COMMAND, command)
            self.wait_for(lambda: h.reg_query(USER_MAKER_KEY, value) not in (None, on), value + ' back')
            self.assertEqual(sorted([on[1], h.reg_query(USER_MAKER_KEY, value)[1]]), ['2: 0', '2: 1'])
        # "Settings..." opens the screensaver module's settings beside the running wallpaper.
        self.post(WM_COMMAND, 1004)
        settings = h.find_window('Quorvane 3D Screensaver 1.2 Settings', timeout=30,
                                 program='Quorvane 3D Screensaver.scr')
        self.assertIsNotNone(settings, 'the settings module did not open')
        self.assertIn('Opening settings window: C:\\windows\\system32\\Quorvane 3D Screensaver.scr ... succeeded\n',
                      self.log())
        h.close_program_windows('Quorvane 3D Screensaver.scr')
        # A dismissed menu's command 0 does nothing; the taskbar's return brings the icon back.
        self.post(WM_COMMAND, 0)
        self.post('TaskbarCreated')
        self.wait_for_log('The taskbar was created again: the tray icon comes back')
        self.assertTrue(self.wallpaper.running())

    def test_3_a_screensaver_pauses_it_and_its_end_resumes_it(self):
        pid = self.wallpaper.process.pid
        start = cpu_seconds(pid)
        # CPU time over a while of its running and of its pause (the while grows with the machine's load).
        window = h.limit(3)
        time.sleep(window)
        running = cpu_seconds(pid) - start
        screensaver = h.Program(self.show, ['/WINDOW=320x240'], cwd=self.env.root)
        self.wait_for_log('Screensaver started: pausing the wallpaper')
        time.sleep(h.limit(1))
        start = cpu_seconds(pid)
        time.sleep(window)
        paused = cpu_seconds(pid) - start
        self.assertLess(paused, running * 0.2,
                        'the paused wallpaper spent %.2f s of CPU in 3 s, running it spent %.2f s' % (paused, running))
        screensaver.kill()
        self.wait_for_log('Screensaver ended: resuming the wallpaper', timeout=20)

    def test_4_another_wallpaper_stops_it_and_start_brings_it_back(self):
        redraws = self.desktop_messages()
        code, _ = self.tool('/setwallpaper', r'C:\windows\Quorvane test wallpaper.bmp')
        self.assertEqual(code, 0)
        self.wait_for_log('The desktop wallpaper was changed: stopping the wallpaper')
        self.assertEqual(self.where(), 'WorkerW hidden')
        self.assertGreater(self.desktop_messages(), redraws, 'the desktop was not asked to draw its wallpaper')
        self.post(WM_COMMAND, 1002)
        self.wait_for_log('Start wallpaper: composition Enabled')
        self.wait_for(lambda: self.where() == 'WorkerW visible', 'the wallpaper shown again')

    def test_5_a_recreated_desktop_is_found_again(self):
        old = self.wallpaper
        self.assertEqual(self.tool('/quit')[0], 0)
        self.assertEqual(type(self).desktop.wait(30), 0)
        self.wait_for_log('The desktop window behind the icons is gone: waiting for the desktop to come back')
        type(self).desktop = self.start_desktop()
        # It starts a new wallpaper instance for the new desktop (whose log replaces this one's) and ends.
        # The old instance closes its log before its teardown (the new one writes the file anew), so no
        # teardown line of its own can be waited for. A kill is an end too: the Wine server's after its
        # last thread ended (a loaded machine's teardown takes longer than the second Wine gives), or
        # the new instance's after the second it gives the old one (it logs "Ended a hung instance").
        self.assertIn(old.wait(60), (0, -signal.SIGKILL), 'the wallpaper of the old desktop did not end')
        self.wait_for_log('Wallpaper window host: WorkerW\n')
        self.wait_for(lambda: self.where() == 'WorkerW visible', 'the new wallpaper behind the new icons', 90)
        # "Restart" from the tray does the same: a new instance takes the place of this one.
        os.remove(self.log_path)
        self.post(WM_COMMAND, 1007)
        self.wait_for_log('Wallpaper window host: WorkerW\n', 90)
        self.wait_for(lambda: self.where() == 'WorkerW visible', 'the restarted wallpaper behind the icons', 90)
        self.post(WM_COMMAND, 1001)
        self.wait_for(lambda: self.where() == 'none', 'the restarted wallpaper ended', 60)

    def test_6_exit_gives_the_desktop_back(self):
        before = self.desktop_state()
        wallpaper = self.start_wallpaper()
        self.wait_for_log('Scene set-up took ')
        redraws = self.desktop_messages()
        self.post(WM_COMMAND, 1001)
        code = wallpaper.wait_for_end(60, 'Release m_pD3D\n', self.log)
        self.assertIn('FinalCleanup\n', self.log(), 'the wallpaper did not shut down in order')
        # On a loaded machine the Unix side of a Wine process was seen to fault in its teardown after
        # the program had ended (a signal, where a fault of the program itself ends through its crash
        # filter with an exception code).
        self.assertIn(code, (0, -signal.SIGSEGV), 'the wallpaper ended with %s' % code)
        self.assertGreater(self.desktop_messages(), redraws, 'the desktop was not asked to draw its wallpaper')
        self.assertEqual(self.desktop_state(), before)
        self.assertIsNone(h.reg_query(RUN_KEY, 'KelvatryAnimatedWallpaper'))

    def test_7_a_crash_gives_the_desktop_back(self):
        # No report this time: one was "sent" a moment ago.
        h.reg_add(MAKER_KEY, 'LastErrorReportTime', str(int(time.time())))
        before = self.desktop_state()
        wallpaper = self.start_wallpaper('/CRASHTEST')
        code = wallpaper.wait(90)
        self.assertIsNotNone(code, 'the crashing wallpaper did not end')
        self.assertNotEqual(code, 0)
        self.assertIn('EXCEPTION: unhandled exception 0xC0000005', self.log())
        # After the attach's own pair (13 0, 13 1) comes the crash filter's 13 1.
        since_attach = h.read_text(self.desktop_log).rsplit('0x052C 13 0', 1)[-1]
        self.assertGreaterEqual(since_attach.count('0x052C 13 1'), 2,
                                'the crash filter did not ask the desktop to draw its wallpaper')
        self.assertEqual(self.desktop_state(), before)


if __name__ == '__main__':
    unittest.main()
