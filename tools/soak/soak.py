#!/usr/bin/env python3
"""Soak run: the installed show for a long time at each graphics quality, sampled every few seconds.

  tools/soak/soak.py [--build BUILD] [--minutes 30] [--qualities 0 4] [--interval 10] [--window 640x480]

Installs the built programs into a Wine environment of its own (as tools/install/install.py does for the
end-to-end tests), runs the show at each quality in turn and samples, every interval:
  rss      the resident memory of the show's Wine process (VmRSS of /proc/PID/status), in KiB
  threads  its threads as Linux counts them (every Windows thread is one)
  fds      its open file descriptors (Wine keeps one for each file, section and socket handle it caches)
  handles  its Windows handles, from the system handle table (build/tools/soak/soak_probe.exe)
After the first minute (start-up, first textures and sounds) nothing may grow: for each figure the
highest value of the last third of the run is compared with the highest of the first third after that
minute. Writes one CSV file per quality to the output folder and prints a summary; the exit code is 1
when a figure grew or the show ended before its time. Not part of ctest: a run takes an hour by default.
"""
import argparse
import csv
import os
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
FIRST_FRAME = 'Start-up: the first frame was presented'
SHOW_LOG = r'C:\windows\system32\Quorvane.log'
# How much a figure may be higher at the end than early on without counting as growth: the allocator's
# and the driver's pools, and the music's stream threads, which come and go with the tracks.
TOLERANCE = {'rss': 8 * 1024, 'threads': 3, 'fds': 4, 'handles': 8}
FIGURES = ('rss', 'threads', 'fds', 'handles')


def parse_args():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'), help='the build tree')
    parser.add_argument('--minutes', type=float, default=30.0, help='run time at each quality')
    parser.add_argument('--qualities', type=int, nargs='+', default=[0, 4], help='"GraphicsQuality" values')
    parser.add_argument('--interval', type=float, default=10.0, help='seconds between samples')
    parser.add_argument('--settle', type=float, default=60.0, help='seconds after the first frame not judged')
    parser.add_argument('--window', default='', help='WIDTHxHEIGHT: a window instead of the full screen')
    parser.add_argument('--out', default='', help='folder for the CSV files and the run\'s Wine environment (default: BUILD/soak.work); '
                        'runs side by side need folders of their own')
    return parser.parse_args()


def prepare_harness(build, workdir):
    """The variables the end-to-end harness reads, then the harness itself."""
    os.environ['QV_WINE_RUN'] = os.path.join(build, 'wine-run')
    os.environ['QV_BUILD_DIR'] = build
    os.environ['QV_SOURCE_DIR'] = SOURCE
    os.environ['QV_TEST_WORKDIR'] = workdir
    os.environ['QV_EXE_quorshow'] = os.path.join(build, 'show', 'quorshow.exe')
    os.environ['QV_EXE_quorsaver'] = os.path.join(build, 'saver', 'quorsaver.scr')
    for name in ('QV_EXE_quorshow', 'QV_EXE_quorsaver', 'QV_WINE_RUN'):
        if not os.path.exists(os.environ[name]):
            raise SystemExit('soak: %s is missing; build first' % os.environ[name])
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
    import qvharness
    return qvharness


def show_process(prefix):
    """The Linux pid of the show's Wine process in this prefix, or None."""
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as f:
                cmdline = f.read().replace(b'\0', b' ').decode('utf-8', 'replace').lower()
            if 'quorshow.exe' not in cmdline or 'wine-run' in cmdline:
                continue
            with open('/proc/%s/environ' % entry, 'rb') as f:
                environ = f.read().split(b'\0')
        except OSError:
            continue
        if ('WINEPREFIX=' + prefix).encode() in environ:
            return int(entry)
    return None


def linux_figures(pid):
    figures = {}
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            key, _, value = line.partition(':')
            if key == 'VmRSS':
                figures['rss'] = int(value.split()[0])
            elif key == 'Threads':
                figures['threads'] = int(value)
    figures['fds'] = len(os.listdir('/proc/%d/fd' % pid))
    return figures


def windows_handles(h, probe, cwd):
    code, out = h.run(probe, ['quorshow.exe'], cwd=cwd, timeout=60)
    for line in out.splitlines():
        fields = dict(item.split('=', 1) for item in line.split() if '=' in item)
        if 'handles' in fields:
            return int(fields['handles'])
    return None


def soak_one(h, env, show, probe, quality, args, out_folder):
    h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % quality)
    log_path = env.host_path(SHOW_LOG)
    if os.path.exists(log_path):
        os.remove(log_path)
    folder = os.path.join(env.root, 'quality%d' % quality)
    os.makedirs(folder, exist_ok=True)
    show_args = ['/WINDOW=' + args.window] if args.window else []
    samples = []
    ended_early = False
    with h.Program(show, show_args, cwd=folder) as program:
        deadline = time.time() + 300
        while FIRST_FRAME not in h.read_text(log_path) and time.time() < deadline and program.running():
            time.sleep(0.5)
        if FIRST_FRAME not in h.read_text(log_path):
            raise SystemExit('soak: quality %d: the show presented no frame; its log:\n%s' %
                             (quality, h.read_text(log_path)[-3000:]))
        pid = show_process(env.prefix)
        if pid is None:
            raise SystemExit('soak: the show\'s Wine process was not found')
        start = time.time()
        end = start + args.minutes * 60
        next_sample = start
        while time.time() < end:
            if not program.running():
                ended_early = True
                break
            try:
                figures = linux_figures(pid)
            except OSError:
                ended_early = True
                break
            figures['handles'] = windows_handles(h, probe, folder)
            figures['seconds'] = round(time.time() - start, 1)
            samples.append(figures)
            print('quality %d  %6.0f s  rss %7d KiB  threads %3d  fds %4d  handles %s' %
                  (quality, figures['seconds'], figures['rss'], figures['threads'], figures['fds'],
                   figures['handles']), flush=True)
            next_sample += args.interval
            time.sleep(max(0.0, next_sample - time.time()))
        # Closed as a user would, so that its log ends with the frame rates and the shutdown.
        if program.running():
            h.close_program_windows('quorshow.exe')
            if program.wait(60) != 0:
                print('soak: quality %d: the show did not end well when closed' % quality)
    shutil.copy(log_path, os.path.join(out_folder, 'Quorvane-quality%d.log' % quality))
    with open(os.path.join(out_folder, 'soak-quality%d.csv' % quality), 'w', newline='') as f:
        writer = csv.DictWriter(f, fieldnames=('seconds',) + FIGURES)
        writer.writeheader()
        writer.writerows(samples)
    return samples, ended_early


def judge(samples, settle):
    """Per figure: (first third's highest, last third's highest, grew) over the samples after `settle`."""
    judged = [s for s in samples if s['seconds'] >= settle]
    verdict = {}
    if len(judged) < 3:
        return verdict
    third = max(1, len(judged) // 3)
    for figure in FIGURES:
        values = [s[figure] for s in judged if s[figure] is not None]
        if len(values) < 3:
            continue
        early, late = max(values[:third]), max(values[-third:])
        verdict[figure] = (min(values), early, late, max(values), late - early > TOLERANCE[figure])
    return verdict


def main():
    args = parse_args()
    build = os.path.abspath(args.build)
    out_folder = os.path.abspath(args.out or os.path.join(build, 'soak.work'))
    h = prepare_harness(build, out_folder)
    probe = os.path.join(build, 'tools', 'soak', 'soak_probe.exe')
    if not os.path.exists(probe):
        raise SystemExit('soak: %s is missing; build first' % probe)
    os.makedirs(out_folder, exist_ok=True)
    failed = False
    summary = []
    with h.PrivateEnvironment('soak') as env:
        show = env.install()
        for quality in args.qualities:
            samples, ended_early = soak_one(h, env, show, probe, quality, args, out_folder)
            verdict = judge(samples, args.settle)
            if ended_early:
                failed = True
                summary.append('quality %d: the show ended after %.0f s' %
                               (quality, samples[-1]['seconds'] if samples else 0))
            if not verdict:
                failed = True
                summary.append('quality %d: too few samples after the first %.0f s' % (quality, args.settle))
            for figure, (low, early, late, high, grew) in verdict.items():
                failed |= grew
                summary.append('quality %d  %-8s min %8d  early max %8d  late max %8d  max %8d  %s' %
                               (quality, figure, low, early, late, high, 'GROWS' if grew else 'steady'))
    print('\nsoak: %.1f min at each quality, a sample every %.0f s, judged after the first %.0f s' %
          (args.minutes, args.interval, args.settle))
    for line in summary:
        print(line)
    print('soak: %s (CSV files and logs in %s)' % ('something grew' if failed else 'nothing grew', out_folder))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
