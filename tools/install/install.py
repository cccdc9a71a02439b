#!/usr/bin/env python3
"""Installs the built programs into a Wine prefix as the product's installer lays them out.

  install.py --wine-run BUILD/wine-run --show quorshow.exe --saver quorsaver.scr

The Wine environment is the one wine-run uses (QV_WINE_ENV chooses it). It copies the show program into
its install folder, the screensaver module into the system folder under the name the show program looks
for, and writes the registry values an installer writes: the install folder ("AppPath" and the uninstall
entry's "InstallLocation"), the interface language, and the system's screensaver. Prints the show
program's Windows path.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

PRODUCT = 'Quorvane 3D Screensaver'
MAKER_KEY = r'HKEY_LOCAL_MACHINE\Software\Kelvatry'
# What Wine's loader prints when it could not start a program at all.
NOT_STARTED = 'Application could not be started'
PRODUCT_KEY = MAKER_KEY + '\\' + PRODUCT
UNINSTALL_KEY = (r'HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall'
                 '\\' + PRODUCT + ' and Animated Wallpaper_is1')
INSTALL_FOLDER = 'Program Files\\' + PRODUCT
SHOW_NAME = 'quorshow.exe'
SAVER_NAME = PRODUCT + '.scr'


def wine_prefix(wine_run):
    out = subprocess.run([wine_run, '--env'], check=True, capture_output=True, text=True).stdout
    for item in out.split():
        key, _, value = item.partition('=')
        if key == 'WINEPREFIX':
            return value
    raise SystemExit('install: wine-run --env gave no WINEPREFIX')


def reg_string(text):
    return '"' + text.replace('\\', '\\\\').replace('"', '\\"') + '"'


def registry_file(install_path, saver_path, language):
    lines = ['REGEDIT4', '',
             '[%s]' % MAKER_KEY, '',
             '[%s]' % PRODUCT_KEY,
             '"AppPath"=%s' % reg_string(install_path),
             '"Language"=%s' % reg_string('3: ' + language), '',
             '[%s]' % UNINSTALL_KEY,
             '"DisplayName"=%s' % reg_string(PRODUCT + ' and Animated Wallpaper'),
             '"InstallLocation"=%s' % reg_string(install_path), '',
             r'[HKEY_CURRENT_USER\Control Panel\Desktop]',
             '"SCRNSAVE.EXE"=%s' % reg_string(saver_path), '']
    return '\r\n'.join(lines)


def place_linked(source, target):
    """A hard link to the built program, so that many test prefixes hold one copy; a copy where the two
    folders are on different file systems."""
    if os.path.lexists(target):
        os.remove(target)
    try:
        os.link(source, target)
    except OSError:
        shutil.copy2(source, target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--wine-run', required=True)
    parser.add_argument('--show', required=True, help='the built quorshow.exe')
    parser.add_argument('--saver', required=True, help='the built quorsaver.scr')
    parser.add_argument('--language', default='en', choices=['en', 'de', 'fr', 'ru'])
    parser.add_argument('--link', action='store_true',
                        help='hard-link the programs where the file system allows it (test prefixes)')
    args = parser.parse_args()

    prefix = wine_prefix(args.wine_run)
    drive_c = os.path.join(prefix, 'drive_c')
    folder = os.path.join(drive_c, *INSTALL_FOLDER.split('\\'))
    os.makedirs(folder, exist_ok=True)
    place = place_linked if args.link else shutil.copy2
    place(args.show, os.path.join(folder, SHOW_NAME))
    system = os.path.join(drive_c, 'windows', 'system32')
    place(args.saver, os.path.join(system, SAVER_NAME))

    install_path = 'C:\\' + INSTALL_FOLDER
    saver_path = 'C:\\windows\\system32\\' + SAVER_NAME
    with tempfile.TemporaryDirectory() as work:
        reg = os.path.join(work, 'install.reg')
        with open(reg, 'w', newline='') as f:
            f.write(registry_file(install_path, saver_path, args.language))
        for _ in range(3):
            r = subprocess.run([args.wine_run, 'reg', 'import', 'Z:' + reg.replace('/', '\\')],
                               capture_output=True, text=True, stdin=subprocess.DEVNULL)
            # On a heavily loaded machine Wine's loader now and then could not start its own reg.exe at
            # all: that import never ran, so it is run again.
            if r.returncode == 0 or NOT_STARTED not in r.stdout + r.stderr:
                break
        if r.returncode != 0:
            sys.stderr.write('install: reg import failed with %s: %s%s' % (r.returncode, r.stdout, r.stderr))
            return 1
    print(install_path + '\\' + SHOW_NAME)
    return 0


if __name__ == '__main__':
    sys.exit(main())
