"""Helpers for end-to-end tests: run the Windows programs under the test Wine environment and look at
what they leave behind (exit code, log, registry, windows on the X display, captured frames and sound).

The environment variables come from the ctest definition (cmake/QvTesting.cmake):
QV_WINE_RUN (the wrapper), QV_BUILD_DIR, QV_SOURCE_DIR, QV_TEST_WORKDIR and QV_EXE_<target>.
"""
import atexit
import http.server
import os
import shutil
import signal
import struct
import subprocess
import sys
import threading
import time
import unittest
import urllib.parse
import wave

WINE_RUN = os.environ.get('QV_WINE_RUN', '')


# --- limits that grow with the machine's load --------------------------------------------------------

# A limit grows at most this many times: a program this much slower than on a quiet machine is taken for
# hung, however busy the machine is. ctest's own time-outs (cmake/QvTesting.cmake) lie above the grown
# limits, so that a hang fails with the test's own message.
MAX_SLOWNESS = 8.0
# The start of a private environment (Xvfb, the Wine server and its services) on a quiet machine.
QUIET_ENVIRONMENT_START = 2.0
_measured = {'environment start': 1.0}
_slowness = {'factor': None, 'at': 0.0}


def slowness():
    """How many times slower than on a quiet machine this run is now, 1 to MAX_SLOWNESS: the larger of
    the load average per core and the slowest environment start this process measured against its quiet
    time. The load is read again every 10 seconds."""
    now = time.time()
    if _slowness['factor'] is None or now - _slowness['at'] > 10:
        load = os.getloadavg()[0] / (os.cpu_count() or 1)
        _slowness['factor'] = min(MAX_SLOWNESS, max([1.0, load] + list(_measured.values())))
        _slowness['at'] = now
    return _slowness['factor']


def measured(what, seconds, quiet_seconds):
    """Records a duration the run measured (a set-up, a start) against its time on a quiet machine: the
    limits grow with the slowest such ratio."""
    _measured[what] = max(_measured.get(what, 1.0), min(MAX_SLOWNESS, seconds / quiet_seconds))
    _slowness['factor'] = None


def limit(seconds):
    """A limit of `seconds` on a quiet machine, grown with this run's slowness."""
    return seconds * slowness()


class Deadline:
    """A limit that grows with the run's slowness while it is waited for, and can be given more time for
    what the program reported it spent (a set-up time from its log); never beyond its ceiling of
    MAX_SLOWNESS times the quiet limit plus what was added."""

    def __init__(self, seconds):
        self.start = time.time()
        self.seconds = seconds
        self.added = 0.0

    def add(self, seconds):
        self.added = max(self.added, seconds)

    def left(self):
        allowed = min(limit(self.seconds), self.seconds * MAX_SLOWNESS) + self.added
        return self.start + allowed - time.time()

    def passed(self):
        return self.left() <= 0

    def elapsed(self):
        return time.time() - self.start


def setup_seconds(log):
    """The scene set-up time the show's log reports ("Scene set-up took N ms"), in seconds, or 0."""
    at = log.rfind('Scene set-up took ')
    if at < 0:
        return 0.0
    digits = log[at + len('Scene set-up took '):].split(' ', 1)[0]
    return int(digits) / 1000.0 if digits.isdigit() else 0.0


# The show's scene set-up on a quiet machine (the sea, the island, the sea life, the sounds).
QUIET_SETUP_SECONDS = 8.0


def wait_for_log(read_log, text, seconds=60.0, program=None, after=0):
    """Waits until the log read by read_log() holds text (after offset `after`); returns the log, or None
    at the limit or when the program ended first. The limit grows with the run's slowness and by the
    set-up time the show reports, so a show slow to build its scene on a busy machine is waited for."""
    deadline = Deadline(seconds)
    while True:
        log = read_log()
        if text in log[after:]:
            return log
        setup = setup_seconds(log[after:])
        if setup:
            measured('scene set-up', setup, QUIET_SETUP_SECONDS)
            deadline.add(setup)
        if deadline.passed() or (program is not None and not program.running()):
            log = read_log()
            return log if text in log[after:] else None
        time.sleep(0.2)


def use_build(build, workdir_name, **programs):
    """For a script run by hand (a benchmark): this module's environment for the build tree `build`, its work
    folder `workdir_name` under it, and the built show and module plus `programs` (target name: path) for
    exe()."""
    global WINE_RUN
    WINE_RUN = os.path.join(build, 'wine-run')
    os.environ.update(QV_WINE_RUN=WINE_RUN, QV_BUILD_DIR=build,
                      QV_SOURCE_DIR=os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')),
                      QV_TEST_WORKDIR=os.path.join(build, workdir_name),
                      QV_EXE_quorshow=os.path.join(build, 'show', 'quorshow.exe'),
                      QV_EXE_quorsaver=os.path.join(build, 'saver', 'quorsaver.scr'))
    for target, path in programs.items():
        os.environ['QV_EXE_' + target] = path


def exe(target):
    """Path of a built program, by its CMake target name."""
    path = os.environ.get('QV_EXE_' + target)
    if not path:
        raise RuntimeError('QV_EXE_%s is not set: add %s to the test\'s DEPENDS' % (target, target))
    return path


def fresh_workdir(name=''):
    """An empty folder for one test (under the test's work folder)."""
    root = os.environ.get('QV_TEST_WORKDIR') or os.path.join(os.getcwd(), 'e2e.work')
    path = os.path.join(root, name) if name else root
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def read_text(path):
    """A text file as the programs write it (CR LF lines), or '' when it is not there."""
    try:
        with open(path, 'rb') as f:
            return f.read().decode('latin-1').replace('\r\n', '\n')
    except OSError:
        return ''


def windows_path(path):
    """The Windows name of a host path (Wine maps the host root to drive Z:)."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def wine_env():
    """The test environment's variables (WINEPREFIX, DISPLAY, ...), bringing it up if needed."""
    out = subprocess.run([WINE_RUN, '--env'], check=True, capture_output=True, text=True).stdout
    env = {}
    for item in out.split():
        key, _, value = item.partition('=')
        env[key] = value
    return env


def display():
    return wine_env()['DISPLAY']


class Program:
    """A Windows program started under Wine. Use as a context manager: it is killed if still running."""

    def __init__(self, path, args=(), cwd=None, audio_capture=None, env=None):
        full_env = dict(os.environ)
        full_env.pop('QV_AUDIO_CAPTURE', None)
        # The program is this object's to kill, and wine-run must not outlive it with a rerun.
        full_env['QV_WINE_RUN_ONCE'] = '1'
        if audio_capture:
            full_env['QV_AUDIO_CAPTURE'] = os.path.abspath(audio_capture)
        if env:
            full_env.update(env)
        self.path = path
        self.stdout_path = os.path.join(cwd or os.getcwd(), os.path.basename(path) + '.stdout')
        self._out = open(self.stdout_path, 'wb')
        self.process = subprocess.Popen([WINE_RUN, path] + list(args), cwd=cwd, env=full_env,
                                        stdin=subprocess.DEVNULL, stdout=self._out, stderr=subprocess.STDOUT)

    def wait(self, timeout):
        """Exit code, or None when the program is still running after timeout seconds. A wait of 5 s or
        more is a limit on the program's end, and grows with the run's slowness; a shorter one is a poll."""
        if timeout >= 5:
            timeout = min(limit(timeout), timeout * MAX_SLOWNESS)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def wait_for_end(self, seconds, last_line=None, log=None):
        """The exit code of a program asked to end, waiting up to `seconds` (grown with the run's
        slowness); None when it is still running. A program the Wine server killed after it ended its
        own work counts as ended with 0: the server kills a process whose Unix side has not gone a
        second after its last thread ended, and on a busy machine the libraries' teardown (Mesa's among
        them) takes longer. Its work has ended when its log, read by log(), holds last_line, or, without
        a last_line, when the caller knows so (the program's dialog has closed). A kill before that line
        is a real failure, and its code (-9) is returned. The log is read while waiting, so a line counts
        even when a program started after it writes the log anew."""
        deadline = Deadline(max(seconds, 5))
        seen = last_line is None
        while self.running() and not deadline.passed():
            seen = seen or last_line in log()
            self.wait(0.2)
        code = self.process.poll()
        seen = seen or last_line in log()
        if code == -signal.SIGKILL and seen:
            print('%s was killed by the Wine server in its teardown, after %s'
                  % (self.path, '"%s"' % last_line.strip() if last_line else 'its work had ended'))
            return 0
        return code

    def ended_after_dialog(self):
        """Whether a program whose dialog has closed ended with 0 (a teardown kill by the Wine server
        counts, as in wait_for_end). Any other code, or no end at all, is a failure."""
        code = self.wait_for_end(30)
        if code != 0:
            print('%s ended with %s' % (self.path, code))
        return code == 0

    def running(self):
        return self.process.poll() is None

    def output(self):
        self._out.flush()
        with open(self.stdout_path, 'rb') as f:
            return f.read().decode('latin-1').replace('\r\n', '\n')

    def kill(self):
        if self.running():
            self.process.kill()
            self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.kill()
        self._out.close()
        return False


def run(path, args=(), cwd=None, timeout=60, tries=3, **kw):
    """Runs a program to its end; returns (exit code, output). A timeout is a test failure.

    Wine's server sends SIGKILL to a process whose Unix side has not gone a second after its last thread
    ended, and on a loaded machine the libraries' teardown at exit (Mesa's among them) can take longer:
    the program ran to its end but its exit code is lost. Only then is it run again.
    """
    for attempt in range(tries):
        with Program(path, args, cwd=cwd, **kw) as p:
            code = p.wait(timeout)
            if code is None:
                raise AssertionError('%s %s did not end within %.0f s (%s s on a quiet machine)'
                                     % (path, ' '.join(args), min(limit(timeout), timeout * MAX_SLOWNESS), timeout))
            if code != -signal.SIGKILL or attempt == tries - 1:
                return code, p.output()
        print('%s %s was killed by the Wine server at its exit; running it again' % (path, ' '.join(args)))


# What Wine's loader prints when it could not start a program at all (seen under heavy load for its own
# reg.exe, which the prefix holds): the program never ran, so running it again is not a second result.
_NOT_STARTED = 'Application could not be started'


def wine(*args, timeout=60, tries=3):
    """Runs one of Wine's own programs (reg, taskkill, ...); returns (exit code, output)."""
    for attempt in range(tries):
        r = subprocess.run([WINE_RUN] + list(args), capture_output=True, timeout=limit(timeout),
                           stdin=subprocess.DEVNULL)
        out = (r.stdout + r.stderr).decode('latin-1').replace('\r\n', '\n')
        if r.returncode == 0 or _NOT_STARTED not in out or attempt == tries - 1:
            return r.returncode, out
        print('Wine could not start %s; starting it again' % args[0])
        time.sleep(1)


def close_program_windows(image_name):
    """Sends WM_CLOSE to the top-level windows of a program, as the user closing them would."""
    return wine('taskkill', '/im', image_name)


# --- registry -------------------------------------------------------------------------------------

# What reg.exe says of a key or value that is not there ("Unable to find the specified registry key" or
# "... value").
_REG_MISSING = 'Unable to find the specified registry'


def reg_query(key, value, tries=3):
    """(type, data) of a registry value, or None when it does not exist. A query that failed otherwise (seen
    under heavy load: reg.exe ended with no answer) is asked again, and in the end is a test failure, never
    an absent value."""
    for _ in range(tries):
        code, out = wine('reg', 'query', key, '/v', value)
        if code == 0:
            for line in out.splitlines():
                parts = line.strip().split(None, 2)
                if len(parts) >= 2 and parts[0].lower() == value.lower() and parts[1].startswith('REG_'):
                    return parts[1], parts[2] if len(parts) > 2 else ''
            return None
        if _REG_MISSING in out:
            return None
        print('reg query %s /v %s failed (%s): %s; asking again' % (key, value, code, out.strip()))
    raise AssertionError('reg query %s /v %s failed (%s): %s' % (key, value, code, out.strip()))


def reg_add(key, value, data, kind='REG_SZ'):
    code, out = wine('reg', 'add', key, '/v', value, '/t', kind, '/d', data, '/f')
    if code != 0:
        raise AssertionError('reg add %s %s failed: %s' % (key, value, out))


def reg_delete(key, value=None):
    args = ['reg', 'delete', key] + (['/v', value] if value else []) + ['/f']
    return wine(*args)[0]


# --- windows on the display -------------------------------------------------------------------------

def _x(*args, timeout=30):
    env = dict(os.environ, DISPLAY=display())
    return subprocess.run(list(args), env=env, capture_output=True, text=True, timeout=limit(timeout))


def find_window(title, timeout=30.0, program=None):
    """X window id of the first visible window whose name is exactly title, waiting up to timeout.

    Other programs under test may show a window with the same title at the same time (every window of
    the engine is titled as the product), so program, the executable's file name, picks the window whose
    owning process runs that executable.
    """
    deadline = Deadline(timeout)
    pattern = '^' + ''.join('\\' + c if not c.isalnum() and c != ' ' else c for c in title) + '$'
    while not deadline.passed():
        r = _x('xdotool', 'search', '--onlyvisible', '--name', pattern)
        ids = [w for w in r.stdout.split() if program is None or _window_runs(w, program)]
        if ids:
            return ids[0]
        time.sleep(0.25)
    return None


def _window_runs(window, program):
    """Whether the process that owns an X window runs the named executable (Wine sets _NET_WM_PID)."""
    r = _x('xdotool', 'getwindowpid', window)
    pid = r.stdout.strip()
    if r.returncode != 0 or not pid.isdigit():
        return False
    try:
        with open('/proc/%s/cmdline' % pid, 'rb') as f:
            cmdline = f.read().replace(b'\0', b' ').decode('utf-8', 'replace').lower()
    except OSError:
        return False
    return program.lower() in cmdline


def window_geometry(window):
    """(x, y, width, height) of an X window."""
    r = _x('xdotool', 'getwindowgeometry', '--shell', window)
    values = dict(line.split('=', 1) for line in r.stdout.split() if '=' in line)
    return int(values['X']), int(values['Y']), int(values['WIDTH']), int(values['HEIGHT'])


def screenshot(path, window='root'):
    """Saves a PNG of a window (or the whole screen) of the test display; returns the path."""
    r = _x('import', '-window', window, path)
    if r.returncode != 0:
        raise AssertionError('screenshot failed: ' + r.stderr)
    return path


def raise_window(window):
    """Puts a window above the others on the test display."""
    _x('xdotool', 'windowraise', window)


def press_key(window, key):
    """Gives the window the keyboard focus and presses a key (X keysym name, e.g. Escape)."""
    _x('xdotool', 'windowfocus', '--sync', window)
    _x('xdotool', 'key', key)


def press_key_until_exit(program, window, key, timeout=30.0, tries=5, last_line=None, log=None):
    """Presses a key on a program's window until the program ends; its exit code, or None. With last_line
    and log (as for Program.wait_for_end), a kill by the Wine server after that line counts as 0.

    Other programs under test open windows at the same time, and Wine moves the X focus to each new
    one, so a single press can land in another window: a press that ends nothing is repeated.
    """
    for _ in range(tries):
        if not program.running():
            break
        press_key(window, key)
        if program.wait(max(5, timeout / tries)) is not None:
            break
    if program.running():
        return None
    return program.wait_for_end(0, last_line, log) if last_line else program.wait(0.1)


def load_image(path):
    """An RGB PIL image."""
    from PIL import Image
    return Image.open(path).convert('RGB')


# --- captured sound --------------------------------------------------------------------------------

def read_captured_audio(path):
    """(samples as float numpy array of shape (frames, channels), rate) from an ALSA file-PCM capture.

    The capture's header is written when the device opens and its sizes only when it closes, so the
    data are read from after the 44-byte header to the end of the file, whatever the header says.
    """
    import numpy
    with open(path, 'rb') as f:
        data = f.read()
    if len(data) < 44 or data[:4] != b'RIFF':
        raise AssertionError('no WAV capture in %s (%d bytes)' % (path, len(data)))
    tag, channels, rate, _, _, bits = struct.unpack('<HHIIHH', data[20:36])
    body = data[44:]
    if bits == 32 and (tag == 3 or _looks_like_float(body)):
        # ALSA's file PCM marks its 32-bit float data (what Wine's mixer writes) as integer PCM.
        samples = numpy.frombuffer(body[:len(body) // 4 * 4], dtype='<f4').astype(float)
    elif bits == 32:
        samples = numpy.frombuffer(body[:len(body) // 4 * 4], dtype='<i4') / 2.0 ** 31
    elif bits == 16:
        samples = numpy.frombuffer(body[:len(body) // 2 * 2], dtype='<i2') / 2.0 ** 15
    else:
        raise AssertionError('unexpected capture format: tag %d, %d bits' % (tag, bits))
    frames = len(samples) // channels
    return samples[:frames * channels].reshape(frames, channels), rate


def _looks_like_float(body):
    """Whether 32-bit samples are floats: read as floats they are all finite and within [-16, 16], which
    integer samples of any loudness are not (their negative half reads as huge numbers)."""
    import numpy
    values = numpy.frombuffer(body[:len(body) // 4 * 4], dtype='<f4')
    if not len(values):
        return False
    with numpy.errstate(invalid='ignore'):
        plausible = numpy.isfinite(values) & (numpy.abs(values) <= 16.0)
    return bool(plausible.mean() > 0.999)


def dominant_frequency(samples, rate):
    """Frequency (Hz) of the strongest spectral peak of a mono signal."""
    import numpy
    if len(samples) < 16:
        return 0.0
    window = numpy.hanning(len(samples))
    spectrum = numpy.abs(numpy.fft.rfft(samples * window))
    spectrum[0] = 0
    return float(numpy.argmax(spectrum)) * rate / len(samples)


def rms(samples):
    import numpy
    return float(numpy.sqrt(numpy.mean(numpy.square(samples)))) if len(samples) else 0.0


def write_wav(path, samples, rate):
    """Writes a mono 16-bit WAV (for looking at a capture by ear)."""
    import numpy
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes((numpy.clip(samples, -1, 1) * 32767).astype('<i2').tobytes())


# --- a private Wine environment with the installed programs ---------------------------------------

# Files of a prefix that no program ever writes: shared by hard links between the template and its
# clones. Everything else (the registry files above all, which Wine rewrites in place) is copied.
_SHARED_SUFFIXES = ('.dll', '.exe', '.sys', '.drv', '.ocx', '.cpl', '.acm', '.tlb', '.ax', '.nls', '.ttf',
                    '.fon', '.mui', '.msstyles', '.vxd', '.ds', '.com', '.scr', '.tsp', '.efi', '.winmd')


def _template_env():
    """A pristine Wine environment of the build tree, made once (and kept between runs): no program ever
    runs in it, it is only cloned."""
    import fcntl
    root = os.path.join(os.environ.get('QV_BUILD_DIR') or os.getcwd(), 'wine-template')
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(root + '.lock'), 'w') as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not os.path.exists(os.path.join(root, 'ready')):
            env = dict(os.environ, QV_WINE_ENV=root)
            env.pop('QV_USE_DISPLAY', None)
            subprocess.run([WINE_RUN, '--start', '--owner', str(os.getpid())], env=env, check=True,
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            subprocess.run([WINE_RUN, '--stop'], env=env, check=True, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            open(os.path.join(root, 'ready'), 'w').close()
    return root


def make_template_environment():
    """Makes the pristine environment the private ones are cloned from, unless the build tree has it
    (ctest does so at its start, beside the shared environment's set-up, so no test waits for it)."""
    return _template_env()


def _clone_prefix(source, target):
    for folder, dirs, files in os.walk(source):
        out = os.path.normpath(os.path.join(target, os.path.relpath(folder, source)))
        os.makedirs(out, exist_ok=True)
        # Links (the drive letters of dosdevices among them) are made again as links, never followed.
        for name in [d for d in dirs if os.path.islink(os.path.join(folder, d))] + files:
            src, dst = os.path.join(folder, name), os.path.join(out, name)
            if os.path.islink(src):
                link = os.readlink(src)
                # The user's folders (Pictures, Desktop ...) point at the host's home: the clone gets
                # folders of its own, so a test never writes outside its work folder.
                if os.path.isabs(link) and os.path.basename(folder) != 'dosdevices':
                    os.makedirs(dst, exist_ok=True)
                else:
                    os.symlink(link, dst)
            elif name.lower().endswith(_SHARED_SUFFIXES):
                os.link(src, dst)
            else:
                shutil.copy2(src, dst)
        dirs[:] = [d for d in dirs if not os.path.islink(os.path.join(folder, d))]


_open_environments = set()


def _stop_open_environments():
    for root in list(_open_environments):
        subprocess.run([WINE_RUN, '--stop'], env=dict(os.environ, QV_WINE_ENV=root), stdin=subprocess.DEVNULL)
        _open_environments.discard(root)


def _end_on_signal(number, frame):
    # An interrupt or a termination (ctest, a user's Ctrl-C) unwinds the test like a failure: context
    # managers kill their programs, and the exit handler stops the environments still open.
    raise SystemExit(128 + number)


atexit.register(_stop_open_environments)
for _number in (signal.SIGTERM, signal.SIGHUP):
    signal.signal(_number, _end_on_signal)


class PrivateEnvironment:
    """A Wine environment of one test's own: its prefix (cloned from a pristine template), display and
    Wine server. The programs' named kernel objects, registry and focus are then the test's alone, so
    show programs of tests running side by side never meet. Used as a context manager, it is the
    environment of every helper of this module until it ends."""

    def __init__(self, name):
        self.root = fresh_workdir(os.path.join('env', name))
        _clone_prefix(os.path.join(_template_env(), 'prefix'), os.path.join(self.root, 'prefix'))
        self._saved = None

    def __enter__(self):
        self._saved = os.environ.get('QV_WINE_ENV')
        os.environ['QV_WINE_ENV'] = self.root
        # The environment lives as long as this process at most: wine-run's guard stops it even when
        # the process is killed outright (ctest's time-out), and the exit handlers below stop it on any
        # other end.
        _open_environments.add(self.root)
        started = time.time()
        subprocess.run([WINE_RUN, '--start', '--owner', str(os.getpid())], check=True, stdin=subprocess.DEVNULL)
        measured('environment start', time.time() - started, QUIET_ENVIRONMENT_START)
        return self

    def __exit__(self, *exc):
        subprocess.run([WINE_RUN, '--stop'], stdin=subprocess.DEVNULL)
        _open_environments.discard(self.root)
        if self._saved is None:
            os.environ.pop('QV_WINE_ENV', None)
        else:
            os.environ['QV_WINE_ENV'] = self._saved
        return False

    @property
    def prefix(self):
        return os.path.join(self.root, 'prefix')

    def host_path(self, windows_path):
        """The host path of a C: path of this environment's prefix."""
        assert windows_path[:3].upper() == 'C:\\', windows_path
        return os.path.join(self.prefix, 'drive_c', *windows_path[3:].split('\\'))

    def install(self, language='en'):
        """Installs the built programs as the installer would; returns the show program's C: path."""
        script = os.path.join(os.environ['QV_SOURCE_DIR'], 'tools', 'install', 'install.py')
        done = subprocess.run([sys.executable, script, '--wine-run', WINE_RUN, '--show', exe('quorshow'),
                               '--saver', exe('quorsaver'), '--language', language, '--link'],
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise RuntimeError('the installer ended with %s:\n%s%s' % (done.returncode, done.stdout, done.stderr))
        return done.stdout.strip().splitlines()[-1]


class InstalledShowCase(unittest.TestCase):
    """A test class whose tests share one private environment with the installed programs: `env`, and
    `show`, the show program's C: path. `prepare` runs in the environment before the install."""

    @classmethod
    def prepare(cls):
        pass

    @classmethod
    def setUpClass(cls):
        cls.env = PrivateEnvironment(cls.__name__)
        cls.env.__enter__()
        cls.prepare()
        cls.show = cls.env.install()

    @classmethod
    def tearDownClass(cls):
        cls.env.__exit__(None, None, None)


SHOW_LOG = r'C:\windows\system32\Quorvane.log'


def capture_run(env, show, folder_name, args, pictures, timeout=300):
    """Runs the installed show's capture (`/TESTINGMODE=...` among args) in a fresh folder of the
    environment; its log is kept there beside the pictures. Returns (exit code, log text, the paths of
    the pictures "Quorvane01.jpg" ... it was to save, whether or not it saved them)."""
    folder = os.path.join(env.root, folder_name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    log_path = env.host_path(SHOW_LOG)
    if os.path.exists(log_path):
        os.remove(log_path)
    # The run's limit grows with the run's slowness and by the scene set-up time the show reports.
    with Program(show, args, cwd=folder) as program:
        deadline = Deadline(timeout)
        while program.running() and not deadline.passed():
            setup = setup_seconds(read_text(log_path))
            if setup:
                measured('scene set-up', setup, QUIET_SETUP_SECONDS)
                deadline.add(2 * setup)
            program.wait(1)
        if program.running():
            raise AssertionError('the capture run %s did not end within %.0f s; its log ends:\n%s'
                                 % (' '.join(args), deadline.elapsed(), read_text(log_path)[-3000:]))
        code = program.wait_for_end(0, 'Release m_pD3D\n', lambda: read_text(log_path))
    shutil.copy(log_path, os.path.join(folder, 'Quorvane.log'))
    with open(log_path, 'rb') as f:
        log = f.read().decode('latin-1').replace('\r\n', '\n')
    return code, log, [os.path.join(folder, 'Quorvane%02d.jpg' % n) for n in range(1, pictures + 1)]


# --- a loopback HTTP peer (analytics hits) ----------------------------------------------------------

class CollectionPeer:
    """An HTTP server on 127.0.0.1 that records every request's path and query."""

    def __init__(self):
        hits = self.hits = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get('Content-Length') or 0)
                self.rfile.read(length)
                parsed = urllib.parse.urlparse(self.path)
                hits.append((parsed.path, dict(urllib.parse.parse_qsl(parsed.query)),
                             self.headers.get('User-Agent', '')))
                self.send_response(204)
                self.end_headers()

            do_GET = do_POST

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def wait_for(self, count, timeout=30.0):
        deadline = Deadline(timeout)
        while not deadline.passed() and len(self.hits) < count:
            time.sleep(0.2)
        return list(self.hits)
