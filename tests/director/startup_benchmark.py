#!/usr/bin/env python3
"""Start-up cost of the show, as a ratio to starting a trivial Direct3D 9 program plus the show's scene decode,
measured through the same harness.

In one private Wine environment with the programs installed, each round runs
- the trivial program: the platform smoke test's triangle (one device, two assembled shaders, one draw),
  timed from launch to exit by the harness;
- the scene decode: tests/director/scene_decode_benchmark.exe, which decodes the show's four scene files
  ("Quorvane.SSS", "Fish.SSS", "Shark.SSS", "Turtle.SSS") from its resources as the show's decoding thread
  does, its time per decode;
- the show: a capture run of two frames at the given quality, timed the same way, and its own log line
  "Start-up: the first frame was presented N ms after the process started", and its exit: from its log
  line "Deleting resources..." to the process's end.
It prints the medians with their ranges and the ratios (show / trivial program, and show / trivial program
plus scene decode), each ratio taken round by round. Not a test: run it by hand on a quiet machine, after
`./dev build`:

    python3 tests/director/startup_benchmark.py [--build build] [--rounds 6] [--quality 4]
                                                [--against OTHER_QUORSHOW_EXE]

With --against, each round also runs another build of the show program (a copy kept from before a change)
in its place in the same environment, so that both are measured under the same load. The two take turns
at running first, so that neither always has the same place in a round; a round's runs of one program in
both places were measured up to 10 % apart, so compare medians over several rounds.
"""
import argparse
import datetime
import json
import os
import re
import shutil
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.normpath(os.path.join(HERE, '..', '..'))
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
SMOKE_FILTER = '--gtest_filter=Models/D3D9SmokeShaders.DrawsATriangleWithAssembledShaders/vs_2_0_ps_2_0'
CLEANUP = re.compile(r'^(\d\d):(\d\d):(\d\d):(\d{4}) - Deleting resources\.\.\.', re.M)
STARTED = re.compile(r'Start-up: the first frame was presented (\d+) ms after the process started')


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', default=os.path.join(SOURCE, 'build'))
    parser.add_argument('--rounds', type=int, default=6)
    parser.add_argument('--quality', type=int, default=4)
    parser.add_argument('--against', help='another quorshow.exe measured in the same rounds')
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sys.path.insert(0, os.path.join(SOURCE, 'tests', 'e2e'))
    import qvharness as h
    h.use_build(build, 'startup_benchmark.work')
    smoke = os.path.join(build, 'tests', 'smoke', 'd3d9_smoke_test.exe')
    decoder = os.path.join(build, 'tests', 'director', 'scene_decode_benchmark.exe')

    ended = []  # the wall-clock time at which the last timed program had ended

    def timed(path, program_args, cwd):
        start = time.monotonic()
        code, _ = h.run(path, program_args, cwd=cwd, timeout=300)
        if code != 0:
            raise SystemExit('%s ended with %s' % (path, code))
        ended[:] = [datetime.datetime.now()]
        return (time.monotonic() - start) * 1000

    def exit_ms(log_text):
        """From the show's "Deleting resources..." (its exit's first line, stamped with the local time
        of day, as this machine's clock gives it to Wine) to the process's end."""
        found = CLEANUP.search(log_text)
        if not found:
            raise SystemExit('the show logged no exit')
        hours, minutes, seconds, ms = (int(g) for g in found.groups())
        end = ended[0]
        began = end.replace(hour=hours, minute=minutes, second=seconds, microsecond=ms * 1000)
        if began > end:  # the exit began before midnight
            began -= datetime.timedelta(days=1)
        return (end - began).total_seconds() * 1000

    def decode_ms(cwd):
        code, output = h.run(decoder, ['--benchmark_format=json'], cwd=cwd, timeout=300)
        if code != 0:
            raise SystemExit('%s ended with %s:\n%s' % (decoder, code, output))
        report = json.loads(output[output.index('{'):output.rindex('}') + 1])
        run = report['benchmarks'][0]
        if run.get('error_occurred'):
            raise SystemExit('the scene decode failed: %s' % run.get('error_message'))
        scale = {'ns': 1e-6, 'us': 1e-3, 'ms': 1.0, 's': 1e3}[run['time_unit']]
        return run['real_time'] * scale

    programs = {'show': os.path.join(build, 'show', 'quorshow.exe')}
    if args.against:
        programs['against'] = os.path.abspath(args.against)
    trivial, decode = [], []
    wall = {name: [] for name in programs}
    logged = {name: [] for name in programs}
    exits = {name: [] for name in programs}
    with h.PrivateEnvironment('StartupBenchmark') as env:
        show = env.install()
        installed = env.host_path(show)
        h.reg_add(PRODUCT_KEY, 'GraphicsQuality', '2: %d' % args.quality)
        log_path = env.host_path(r'C:\windows\system32\Quorvane.log')
        for round_index in range(args.rounds):
            trivial.append(timed(smoke, [SMOKE_FILTER], env.root))
            decode.append(decode_ms(env.root))
            order = list(programs.items())
            if round_index % 2:
                order.reverse()
            for name, program in order:
                # A copy put in place of the installed program (a hard link to the build's): the build's
                # file is never written.
                shutil.copy2(program, installed + '.new')
                os.replace(installed + '.new', installed)
                wall[name].append(timed(show, ['/TESTINGMODE=2,0,0', '/WINDOW=640x360'], env.root))
                with open(log_path, 'rb') as f:
                    text = f.read().decode('latin-1')
                found = STARTED.search(text)
                if not found:
                    raise SystemExit('%s logged no start-up time' % program)
                logged[name].append(float(found.group(1)))
                exits[name].append(exit_ms(text))
            print('round: trivial %.0f ms, decode %.0f ms, %s' %
                  (trivial[-1], decode[-1], ', '.join('%s %.0f ms' % (n, v[-1]) for n, v in logged.items())),
                  flush=True)

    def spread(values, digits=0):
        return '%7.*f  (%.*f .. %.*f)' % (digits, statistics.median(values), digits, min(values), digits, max(values))

    def ratios(values, references):
        return spread([v / r for v, r in zip(values, references)], 2)

    reference = [t + d for t, d in zip(trivial, decode)]
    print('rounds: %d, show at quality %d (medians, ranges in brackets)' % (args.rounds, args.quality))
    print('trivial Direct3D 9 program, launch to exit:         %s ms' % spread(trivial))
    print('scene decode of the four scene files:               %s ms' % spread(decode))
    print('trivial program plus scene decode:                  %s ms' % spread(reference))
    for name, program in programs.items():
        print('%s (%s):' % (name, program))
        print('  process start to first presented frame:          %s ms' % spread(logged[name]))
        print('    ratio to the trivial program:                   %s' % ratios(logged[name], trivial))
        print('    ratio to the trivial program plus scene decode: %s' % ratios(logged[name], reference))
        print('  launch to exit of a two-frame capture run:        %s ms' % spread(wall[name]))
        print('    ratio to the trivial program:                   %s' % ratios(wall[name], trivial))
        print('  exit, "Deleting resources..." to the process end: %s ms' % spread(exits[name]))
    if args.against:
        print('first frame of "against" over the show, round by round: %s' %
              ratios(logged['against'], logged['show']))


if __name__ == '__main__':
    main()
