#!/usr/bin/env python3
"""The installed show's frame at a given quality: frames a second, and the time of its own work per frame by
component as a share of the 40 ms frame.

In one private Wine environment with the programs installed, each round runs two capture runs of the show in
a 1280 x 1024 window (the private display's size): one of a single frame and one of `--frames` frames. The
difference of their launch-to-exit times over the difference of their frame counts is the time of a frame,
start-up and exit left out. The longer run's log line "Frame cost over N frames: ..." (written by every
capture run) gives the time per frame of each component of the show: the director (camera, fog, lights,
sky, the scene graph and the objects it draws), the water, the sea life, the vegetation and the sound
(the main thread's sound updates and the music streams' own threads); the share of each is its time over
the 40 ms frame of 25 frames a second. Not a test: run it by hand on a quiet machine after `./dev build`:

    python3 tests/director/frame_benchmark.py [--build build] [--rounds 3] [--quality 4] [--frames 200]
                                              [--against OTHER_QUORSHOW_EXE]

With --against, each round also measures another build of the show program (a copy kept from before a
change) in its place in the same environment, so that both are measured under the same load.
"""
import shutil
import argparse
import os
import re
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
FRAME_MS = 40.0
COST = re.compile(r'Frame cost over (\d+) frames: (.*)')
PART = re.compile(r'([a-z ]+) ([0-9.]+) ms')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--rounds', type=int, default=3)
    parser.add_argument('--quality', type=int, default=4)
    parser.add_argument('--frames', type=int, default=200, help='frames of the longer run (a multiple of 25)')
    parser.add_argument('--window', default='1280x1024')
    parser.add_argument('--against', help='another quorshow.exe measured in the same rounds')
    parser.add_argument('--show', help='the quorshow.exe to measure (default: the build\'s)')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
    import qvharness as h
    h.use_build(build, 'frame_benchmark.work')
    seconds = max(1, args.frames // 25)
    frames = seconds * 25

    def timed(show, testing, cwd):
        start = time.monotonic()
        code, _ = h.run(show, ['/TESTINGMODE=%s' % testing, '/WINDOW=%s' % args.window], cwd=cwd, timeout=900)
        if code != 0:
            raise SystemExit('the show ended with %s' % code)
        return (time.monotonic() - start) * 1000

    programs = {'show': os.path.abspath(args.show or os.path.join(build, 'show', 'quorshow.exe'))}
    if args.against:
        programs['against'] = os.path.abspath(args.against)
    frame_ms = {name: [] for name in programs}
    costs = {name: {} for name in programs}
    with h.PrivateEnvironment('FrameBenchmark') as env:
        show = env.install()
        installed = env.host_path(show)
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % args.quality)
        log_path = env.host_path(r'C:\windows\system32\Quorvane.log')
        for _ in range(args.rounds):
            for name, program in programs.items():
                # A copy put in place of the installed program (a hard link to the build's): the build's
                # file is never written.
                shutil.copy2(program, installed + '.new')
                os.replace(installed + '.new', installed)
                short = timed(show, '1,0,0', env.root)
                long = timed(show, '1,%d,0' % seconds, env.root)
                frame_ms[name].append((long - short) / (frames - 1))
                with open(log_path, 'rb') as f:
                    found = COST.search(f.read().decode('latin-1'))
                if found:
                    for part, ms in PART.findall(found.group(2).split(' a frame')[0]):
                        costs[name].setdefault(part.strip(), []).append(float(ms))
                print('round, %s: %.1f ms a frame (%.2f frames a second)' %
                      (name, frame_ms[name][-1], 1000 / frame_ms[name][-1]), flush=True)

    def spread(values):
        return '%7.2f  (%.2f .. %.2f)' % (statistics.median(values), min(values), max(values))

    print('rounds: %d, quality %d, %s window, %d frames against 1' % (args.rounds, args.quality, args.window, frames))
    for name, program in programs.items():
        print('%s (%s):' % (name, program))
        print('  frame, launch-to-exit difference:  %s ms  = %.2f frames a second' %
              (spread(frame_ms[name]), 1000 / statistics.median(frame_ms[name])))
        if not costs[name]:
            print('  (the show wrote no "Frame cost" line)')
        for part, values in costs[name].items():
            print('  %-12s per frame: %s ms  share of the %.0f ms frame %5.1f %%' %
                  (part, spread(values), FRAME_MS, 100 * statistics.median(values) / FRAME_MS))
    if args.against:
        ratios = [a / s for a, s in zip(frame_ms['against'], frame_ms['show'])]
        print('frame time of "against" over the show, round by round: %s' % spread(ratios))

if __name__ == '__main__':
    main()
