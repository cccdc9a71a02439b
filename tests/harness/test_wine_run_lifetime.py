"""A Wine environment of build/wine-run ends with whoever brought it up, whatever that end: its Xvfb,
wineserver and Wine's services are gone after a program run that started it, after the SIGKILL of an
owner given to --start, and after the SIGKILL or SIGTERM of a test inside a private environment."""
import os
import shutil
import signal
import subprocess
import sys
import textwrap
import time
import unittest

import qvharness as h


def processes_of(env_dir):
    """Process ids of the environment: its Xvfb (by the pid file) and every process whose WINEPREFIX is
    the environment's prefix (wineserver, services, winedevice, plugplay, rpcss, programs)."""
    found = []
    prefix = 'WINEPREFIX=' + os.path.join(env_dir, 'prefix')
    for pid in filter(str.isdigit, os.listdir('/proc')):
        try:
            with open('/proc/%s/environ' % pid, 'rb') as f:
                environ = f.read().decode('utf-8', 'replace').split('\0')
        except OSError:
            continue
        if prefix in environ:
            found.append(int(pid))
    return found


def xvfb_alive(env_dir):
    try:
        with open(os.path.join(env_dir, 'xvfb.pid')) as f:
            os.kill(int(f.read()), 0)
        return True
    except (OSError, ValueError):
        return False


class Lifetime(unittest.TestCase):
    def env(self, name):
        """A fresh environment folder with a prefix cloned from the template (a new prefix would take a
        wineboot and 700 MB); it goes when the test ends."""
        path = h.fresh_workdir(name)
        self.addCleanup(shutil.rmtree, path, True)
        h._clone_prefix(os.path.join(h.make_template_environment(), 'prefix'), os.path.join(path, 'prefix'))
        return path, dict(os.environ, QV_WINE_ENV=path)

    def assert_stopped(self, env_dir, what):
        deadline = h.Deadline(30)
        while (processes_of(env_dir) or xvfb_alive(env_dir)) and not deadline.passed():
            time.sleep(0.2)
        self.assertEqual(processes_of(env_dir), [], '%s: Wine processes were left behind' % what)
        self.assertFalse(xvfb_alive(env_dir), '%s: its Xvfb was left behind' % what)

    def test_a_program_run_that_brought_it_up_ends_it(self):
        env_dir, env = self.env('run')
        r = subprocess.run([h.WINE_RUN, 'cmd', '/c', 'exit', '3'], env=env, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=h.limit(120))
        self.assertEqual(r.returncode, 3)
        self.assert_stopped(env_dir, 'a program run')

    def test_it_ends_with_the_owner_given_to_start(self):
        env_dir, env = self.env('owner')
        owner = subprocess.Popen(['sleep', '600'])
        subprocess.run([h.WINE_RUN, '--start', '--owner', str(owner.pid)], env=env, check=True,
                       stdin=subprocess.DEVNULL, timeout=h.limit(120))
        self.assertTrue(processes_of(env_dir), 'the environment did not come up')
        owner.kill()
        owner.wait()
        self.assert_stopped(env_dir, 'an owner killed')

    def test_a_killed_or_terminated_test_leaves_nothing(self):
        for number in (signal.SIGKILL, signal.SIGTERM):
            work = h.fresh_workdir('test-%d' % number)
            self.addCleanup(shutil.rmtree, work, True)
            script = textwrap.dedent('''
                import time, qvharness as h
                with h.PrivateEnvironment('inner'):
                    h.wine('cmd', '/c', 'exit')
                    print('up', flush=True)
                    time.sleep(600)
            ''')
            test = subprocess.Popen([sys.executable, '-c', script], env=dict(os.environ, QV_TEST_WORKDIR=work),
                                    stdout=subprocess.PIPE, text=True)
            self.assertEqual(test.stdout.readline().strip(), 'up')
            env_dir = os.path.join(work, 'env', 'inner')
            self.assertTrue(processes_of(env_dir), 'the private environment did not come up')
            test.send_signal(number)
            test.wait(h.limit(60))
            self.assert_stopped(env_dir, 'a test ended by signal %d' % number)


if __name__ == '__main__':
    unittest.main()
