"""The settings and playlist dialogs of the installed quorsaver.scr, as the control panel opens them with
/c: in each of the four languages both dialogs are captured (build/tests/saver/saver_dialogs.work) and
every text must fit the part of its control that shows; in English a user's changes reach the registry
with OK. Each language runs in a Wine environment of its own, with the product installed in it.
"""
import os
import sys
import traceback

import qvharness as qv

SAVER = 'Quorvane 3D Screensaver.scr'
PRODUCT_KEY = r'HKLM\Software\Kelvatry\Quorvane 3D Screensaver'
CAPTIONS = {
    'en': 'Quorvane 3D Screensaver 1.2 Settings',
    'de': 'Quorvane 3D Screensaver 1.2 \u2013 Einstellungen',
    'fr': 'Param\u00e8tres de Quorvane 3D Screensaver 1.2',
    'ru': '\u041d\u0430\u0441\u0442\u0440\u043e\u0439\u043a\u0438 Quorvane 3D Screensaver 1.2',
}
PLAYLIST_CAPTIONS = {'en': 'Playlist', 'de': 'Wiedergabeliste', 'fr': 'Liste de lecture',
                     'ru': '\u0421\u043f\u0438\u0441\u043e\u043a \u0432\u043e\u0441\u043f\u0440\u043e\u0438\u0437\u0432\u0435\u0434\u0435\u043d\u0438\u044f'}


def drive(driver, *commands):
    # Its output file goes to this test's own folder (tests running alongside use the same driver).
    code, out = qv.run(driver, ['settings-of', SAVER] + list(commands), cwd=qv.fresh_workdir('driver'), timeout=120)
    out = out.encode('latin-1').decode('utf-8', 'replace')
    assert code == 0, 'the driver failed (%s) at %s: %s' % (code, ' '.join(commands), out)
    return out


def windows(out):
    """(caption, (x, y, w, h)) of each dialog the driver reported."""
    found, rect = [], None
    for line in out.splitlines():
        if line.startswith('window '):
            rect = tuple(int(v) for v in line.split()[1:5])
        elif line.startswith('caption '):
            found.append((line[len('caption '):], rect))
    return found


def capture(work, name, rect):
    from PIL import Image
    shot = qv.screenshot(os.path.join(work, name + '-screen.png'))
    x, y, w, h = rect
    Image.open(shot).crop((x, y, x + w, y + h)).save(os.path.join(work, name + '.png'))
    os.remove(shot)


def check_language(language, driver, work):
    with qv.PrivateEnvironment('dialogs-' + language) as env:
        env.install(language)
        qv.reg_add(PRODUCT_KEY, 'UsePlaylist', '2: 1')
        # Wine draws the caption itself, so the captures show the dialogs' titles too.
        qv.reg_add(r'HKCU\Software\Wine\AppDefaults\%s\X11 Driver' % SAVER, 'Managed', 'N')
        saver = env.host_path('C:\\windows\\system32\\' + SAVER)
        with qv.Program(saver, ['/c'], cwd=work) as program:
            out = drive(driver, 'wait', 'fit')
            (caption, rect), = windows(out)
            capture(work, 'settings-' + language, rect)
            more = drive(driver, 'wait', 'post', '4', 'other', 'fit')
            (_, _), (playlist, playlist_rect) = windows(more)
            capture(work, 'playlist-' + language, playlist_rect)
            out += more
            assert caption == CAPTIONS[language], '%s: caption %r' % (language, caption)
            assert playlist == PLAYLIST_CAPTIONS[language], '%s: playlist caption %r' % (language, playlist)
            overflows = [line for line in out.splitlines() if line.startswith('overflow')]
            assert not overflows, '%s: texts wider than their controls:\n%s' % (language, '\n'.join(overflows))
            drive(driver, 'wait', 'other', 'post', '2', 'gone')
            if language == 'en':
                before = qv.reg_query(PRODUCT_KEY, 'GraphicsQuality')
                out = drive(driver, 'wait', 'check', '1073', 'click', '1073', 'slide', '1047', '30', 'post', '1',
                            'gone')
                ticked = 'checked 1073 1' in out
                assert program.ended_after_dialog(), 'the dialog did not end with OK'
                assert before is None, 'the installer wrote GraphicsQuality: %s' % (before,)
                for name, text in (('GraphicsQuality', '2: 0' if ticked else '2: 4'),
                                   ('SoundsVolumePercentage', '2: 30'), ('Language', '3: en')):
                    stored = qv.reg_query(PRODUCT_KEY, name)
                    assert stored == ('REG_SZ', text), '%s is %s after OK, expected %r' % (name, stored, text)
                assert qv.reg_query(PRODUCT_KEY, 'AppPath') is not None, 'OK removed a value it does not own'
            else:
                drive(driver, 'wait', 'post', '2', 'gone')
                assert program.ended_after_dialog(), 'the dialog did not end with Cancel'
                assert qv.reg_query(PRODUCT_KEY, 'GraphicsQuality') is None, 'Cancel saved the settings'


def main():
    driver = qv.exe('saver_driver')
    work = qv.fresh_workdir()
    failures = 0
    for language in ('en', 'de', 'fr', 'ru'):
        try:
            check_language(language, driver, work)
        except AssertionError as e:
            failures += 1
            print('FAILED:', e)
            traceback.print_exc(file=sys.stdout)  # the failing line, also when the message is empty
    print('saver dialogs: %d passed, %d failed' % (4 - failures, failures))
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
