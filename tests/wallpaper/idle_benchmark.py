#!/usr/bin/env python3
"""What the show costs while it shows nothing: CPU and thread wake-ups of a wallpaper paused by a
screensaver, of a wallpaper stopped from its tray, and of a minimised windowed show, beside the same
programs while they render, and beside two references: a program that only waits for messages, and one that
also holds a DirectSound device with its buffers stopped, as the show does while it pauses.

In a private Wine environment per round with the programs installed (a Windows 10 prefix and the stand-in
desktop of the wallpaper test) it measures, over the given seconds each, the Wine process's user and system time
(/proc/PID/stat) as a share of one core, and its context switches summed over all its threads
(/proc/PID/task/*/status) per second. Not a test: run it by hand on a quiet machine, after `./dev build`:

    python3 tests/wallpaper/idle_benchmark.py [--build build] [--seconds 30] [--rounds 3]
"""
import argparse
import glob
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
WM_COMMAND, WM_SYSCOMMAND, SC_MINIMIZE, SC_RESTORE = 0x111, 0x112, 0xF020, 0xF120
TRAY_EXIT, TRAY_STOP = 1001, 1003


def cpu_seconds(pid):
    with open('/proc/%d/stat' % pid) as f:
        fields = f.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / float(os.sysconf('SC_CLK_TCK'))


def switches(pid):
    total = 0
    for status in glob.glob('/proc/%d/task/*/status' % pid):
        try:
            with open(status) as f:
                for line in f:
                    if line.startswith(('voluntary_ctxt_switches', 'nonvoluntary_ctxt_switches')):
                        total += int(line.split()[1])
        except OSError:
            pass  # a thread that ended while it was read
    return total


def measure(pid, seconds):
    """(share of a core in %, wake-ups per second) of the process over `seconds`."""
    cpu, woken, start = cpu_seconds(pid), switches(pid), time.monotonic()
    time.sleep(seconds)
    elapsed = time.monotonic() - start
    return (cpu_seconds(pid) - cpu) / elapsed * 100, (switches(pid) - woken) / elapsed


def run_round(h, env, record):
    """The wallpaper rendering, paused and stopped, then the windowed show rendering and minimised."""
    h.wine('winecfg', '/v', 'win10')
    show = env.install()
    desktop_log = os.path.join(env.root, 'desktop.log')
    wallpaper_log = env.host_path(r'C:\windows\system32\Quorvane Wallpaper.log')
    show_log = env.host_path(r'C:\windows\system32\Quorvane.log')

    def wait_for(path, text, timeout=300):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if text in h.read_text(path):
                return
            time.sleep(0.25)
        raise SystemExit('%r did not appear in %s' % (text, path))

    def post(*message):
        h.run(h.exe('qv_desktop'), ['/post'] + [str(m) for m in message], cwd=env.root, timeout=30)

    with h.Program(h.exe('qv_desktop'), ['/run', h.windows_path(desktop_log)], cwd=env.root):
        wait_for(desktop_log, 'desktop up')
        with h.Program(show, ['/w'], cwd=env.root) as wallpaper:
            wait_for(wallpaper_log, 'Scene set-up took ')
            time.sleep(2)
            record('wallpaper rendering', wallpaper.process.pid)
            with h.Program(show, ['/WINDOW=320x240'], cwd=env.root) as screensaver:
                wait_for(wallpaper_log, 'Screensaver started: pausing the wallpaper')
                time.sleep(1)
                record('wallpaper paused by a screensaver', wallpaper.process.pid)
                screensaver.kill()
            wait_for(wallpaper_log, 'Screensaver ended: resuming the wallpaper')
            post(WM_COMMAND, TRAY_STOP, 0)
            time.sleep(2)
            record('wallpaper stopped from the tray', wallpaper.process.pid)
            post(WM_COMMAND, TRAY_EXIT, 0)
            wallpaper.wait(60)
        with h.Program(show, ['/WINDOW=640x360'], cwd=env.root) as windowed:
            wait_for(show_log, 'Start-up: the first frame was presented')
            time.sleep(2)
            record('windowed show rendering', windowed.process.pid)
            post(WM_SYSCOMMAND, SC_MINIMIZE, 0)
            time.sleep(2)
            record('windowed show minimised', windowed.process.pid)
            post(WM_SYSCOMMAND, SC_RESTORE, 0)
    # What Wine spends on any waiting process, and on one that holds a stopped sound device as the show
    # does while it pauses: the floor under the figures above.
    for name, mode in (('reference: a program that only waits', '/wait'),
                       ('reference: the same with a stopped sound device', '/sound')):
        with h.Program(h.exe('qv_idle_reference'), [mode], cwd=env.root) as reference:
            deadline = time.time() + 120
            while 'ready' not in reference.output():
                if not reference.running() or time.time() > deadline:
                    raise SystemExit('the idle reference did not start: %s' % reference.output())
                time.sleep(0.25)
            time.sleep(2)
            record(name, reference.process.pid)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--seconds', type=float, default=30)
    parser.add_argument('--rounds', type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
    import qvharness as h
    h.use_build(build, 'idle_benchmark.work',
                qv_desktop=os.path.join(build, 'tests', 'wallpaper', 'qv_desktop.exe'),
                qv_idle_reference=os.path.join(build, 'tests', 'wallpaper', 'qv_idle_reference.exe'))
    results = {}

    def record(name, pid):
        results.setdefault(name, []).append(measure(pid, args.seconds))

    for _ in range(args.rounds):
        # A round of its own environment: a killed screensaver leaves the system's "screensaver running"
        # flag set, which would keep the next round's wallpaper from presenting.
        with h.PrivateEnvironment('IdleBenchmark') as env:
            run_round(h, env, record)

    print('%d rounds of %.0f s each: median (range) of the Wine process' % (args.rounds, args.seconds))
    for name, values in results.items():
        cpu = sorted(v[0] for v in values)
        woken = sorted(v[1] for v in values)
        print('%-48s CPU %6.1f %% of a core (%.1f-%.1f), wake-ups %6.0f/s (%.0f-%.0f)' %
              (name, statistics.median(cpu), cpu[0], cpu[-1], statistics.median(woken), woken[0], woken[-1]))


if __name__ == '__main__':
    main()
