#!/usr/bin/env python3
"""Start-up cost of the show, as a ratio to starting a trivial Direct3D 9 program through the same harness.

In one private Wine environment with the programs installed, each round runs
- the trivial program: the platform smoke test's triangle (one device, two assembled shaders, one draw),
  timed from launch to exit by the harness;
- the show: a capture run of two frames at the given quality, timed the same way, and its own log line
  "Start-up: the first frame was presented N ms after the process started".
It prints the medians and the ratios (show / trivial program). Not a test: run it by hand on a quiet machine,
after `./dev build`:

    python3 tests/director/startup_benchmark.py [--build build] [--rounds 5] [--quality 4]
"""
import argparse
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
SMOKE_FILTER = '--gtest_filter=Models/D3D9SmokeShaders.DrawsATriangleWithAssembledShaders/vs_2_0_ps_2_0'
STARTED = re.compile(r'Start-up: the first frame was presented (\d+) ms after the process started')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--rounds', type=int, default=5)
    parser.add_argument('--quality', type=int, default=4)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    os.environ.update(QV_WINE_RUN=os.path.join(build, 'wine-run'), QV_BUILD_DIR=build, QV_SOURCE_DIR=SOURCE,
                      QV_TEST_WORKDIR=os.path.join(build, 'startup_benchmark.work'),
                      QV_EXE_quorshow=os.path.join(build, 'show', 'quorshow.exe'),
                      QV_EXE_quorsaver=os.path.join(build, 'saver', 'quorsaver.scr'))
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
    import qvharness as h
    h.WINE_RUN = os.environ['QV_WINE_RUN']
    smoke = os.path.join(build, 'tests', 'smoke', 'd3d9_smoke_test.exe')

    def timed(path, program_args, cwd):
        start = time.monotonic()
        code, _ = h.run(path, program_args, cwd=cwd, timeout=300)
        if code != 0:
            raise SystemExit('%s ended with %s' % (path, code))
        return (time.monotonic() - start) * 1000

    trivial, show_wall, show_logged = [], [], []
    with h.PrivateEnvironment('StartupBenchmark') as env:
        show = env.install()
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % args.quality)
        log_path = env.host_path(r'C:\windows\system32\Quorvane.log')
        for _ in range(args.rounds):
            trivial.append(timed(smoke, [SMOKE_FILTER], env.root))
            show_wall.append(timed(show, ['/TESTINGMODE=2,0,0', '/WINDOW=640x360'], env.root))
            with open(log_path, 'rb') as f:
                found = STARTED.search(f.read().decode('latin-1'))
            if not found:
                raise SystemExit('the show logged no start-up time')
            show_logged.append(float(found.group(1)))

    t, w, s = statistics.median(trivial), statistics.median(show_wall), statistics.median(show_logged)
    print('rounds: %d, show at quality %d' % (args.rounds, args.quality))
    print('trivial Direct3D 9 program, launch to exit:       %7.0f ms' % t)
    print('show, process start to first presented frame:     %7.0f ms  (ratio %.2f)' % (s, s / t))
    print('show, launch to exit of a two-frame capture run:  %7.0f ms  (ratio %.2f)' % (w, w / t))


if __name__ == '__main__':
    main()
