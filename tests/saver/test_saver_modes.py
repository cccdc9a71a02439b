"""quorsaver.scr's modes end to end: /t ends at once, /a ends without a password provider, /s starts the
show program the screensaver module finds beside itself and lasts as long as it, and /p draws the preview
inside the control panel's window and ends when that window goes.
"""
import os
import re
import shutil
import subprocess
import sys
import time
import traceback

import qvharness as qv


def test_module_loads_without_newer_system_functions(saver):
    # Windows 7 without update KB2533623 lacks SetDefaultDllDirectories: a module importing it would not
    # load there at all, so it is looked up at run time.
    out = subprocess.run(['x86_64-w64-mingw32-objdump', '-p', saver], check=True, capture_output=True,
                         text=True).stdout
    assert 'DLL Name: KERNEL32.dll' in out or 'DLL Name: kernel32.dll' in out, out[:2000]
    imported = set(re.findall(r'^\s+[0-9a-f]+\s+\d+\s+(\w+)$', out, re.M))
    assert 'GetProcAddress' in imported, sorted(imported)
    assert 'SetDefaultDllDirectories' not in imported, 'quorsaver.scr imports SetDefaultDllDirectories'


def test_quick_modes(saver):
    work = qv.fresh_workdir('quick')
    for args in (['/t'], ['/T'], ['/a'], ['-a:12']):
        code, out = qv.run(saver, args, cwd=work, timeout=60)
        assert code == 0, '%s ended with %s: %s' % (args, code, out)


def test_run_mode(saver, standin):
    work = qv.fresh_workdir('run')
    folder = os.path.join(work, 'installed')
    os.makedirs(folder)
    shutil.copy(saver, os.path.join(folder, 'Quorvane 3D Screensaver.scr'))
    shutil.copy(standin, os.path.join(folder, 'quorshow.exe'))
    # A show program planted in the folder the module starts in must not be run.
    planted = os.path.join(work, 'planted')
    os.makedirs(planted)
    shutil.copy(standin, os.path.join(planted, 'quorshow.exe'))
    with qv.Program(os.path.join(folder, 'Quorvane 3D Screensaver.scr'), ['/s'], cwd=planted) as p:
        report = os.path.join(folder, 'standin.txt')
        deadline = qv.Deadline(60)
        while not os.path.exists(report) and not deadline.passed():
            time.sleep(0.2)
        assert os.path.exists(report), 'the stand-in show program was not started'
        time.sleep(1.0)
        assert p.running(), 'the screensaver module did not wait for the show program'
        open(os.path.join(folder, 'release.txt'), 'w').close()
        code = p.wait(30)
        assert code == 0, 'the module ended with %s' % code
    assert not os.path.exists(os.path.join(planted, 'standin.txt')), 'the planted copy ran'
    lines = dict(line.rstrip('\n').split('=', 1) for line in open(report, encoding='latin-1'))
    expected = '"%s"' % qv.windows_path(os.path.join(folder, 'quorshow.exe'))
    assert lines['command'] == expected, 'command line %r, expected %r' % (lines['command'], expected)
    app_path = qv.reg_query(r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver', 'AppPath')
    want_cwd = app_path[1] if app_path and app_path[1] else qv.windows_path(folder)
    assert lines['cwd'].rstrip('\\').lower() == want_cwd.rstrip('\\').lower(), \
        'working folder %r, expected %r' % (lines['cwd'], want_cwd)


def test_run_mode_without_show_program(saver, driver):
    # Nothing installed in this environment: the module says so and ends.
    with qv.PrivateEnvironment('no-show') as env:
        work = qv.fresh_workdir('no-show')
        copy = os.path.join(work, 'Quorvane 3D Screensaver.scr')
        shutil.copy(saver, copy)
        with qv.Program(copy, ['/s'], cwd=work) as p:
            code, out = qv.run(driver, ['settings-of', 'Quorvane 3D Screensaver.scr', 'box'], cwd=work, timeout=60)
            assert code == 0, 'the driver ended with %s: %r' % (code, out)
            assert 'box Error!|Can\'t find the main file! Please reinstall screensaver.' in out, out
            assert p.ended_after_dialog(), 'the module did not end after its message'


def test_preview(saver, driver):
    # Wine 8 does not draw a child window of one process inside another process's window (the child gets
    # no surface of its own there), so what the picture looks like is checked in-process by
    # saver_dialog_test; here the control panel's side: the child covers the window, and the module ends
    # when the window goes.
    work = qv.fresh_workdir('preview')
    for width, height in ((152, 112), (192, 108)):  # a 4:3 and a 16:9 miniature screen
        bmp = os.path.join(work, 'preview-%dx%d.bmp' % (width, height))
        code, out = qv.run(driver, ['preview', qv.windows_path(saver), str(width), str(height), qv.windows_path(bmp)],
                           cwd=work, timeout=120)
        assert code == 0, 'the driver ended with %s: %r' % (code, out)
        assert 'child %d %d' % (width, height) in out, 'the preview does not cover the window: ' + out
        assert 'exit 0' in out, 'the preview did not end with its window: ' + out


def main():
    saver, standin, driver = qv.exe('quorsaver'), qv.exe('saver_standin_show'), qv.exe('saver_driver')
    test_module_loads_without_newer_system_functions(saver)
    test_quick_modes(saver)
    test_run_mode(saver, standin)
    test_run_mode_without_show_program(saver, driver)
    test_preview(saver, driver)
    print('quorsaver modes: 5 passed, 0 failed')


if __name__ == '__main__':
    try:
        main()
    except AssertionError as e:
        print('FAILED:', e)
        traceback.print_exc(file=sys.stdout)  # the failing line, also when the message is empty
        sys.exit(1)
