"""The settings dialog's analytics event end to end: opening the installed module's dialog sends one
screen view of "Quorvane/Settings" with the program's and the machine's user properties to the collection
endpoint the maker key names (an HTTP peer on loopback); with "DisableAnalytics" nothing is sent. Nothing
leaves the machine."""
import sys
import time
import traceback

import qvharness as qv

SAVER = 'Quorvane 3D Screensaver.scr'
MAKER_KEY = r'HKLM\Software\Kelvatry'


def open_and_close_settings(env, driver, work):
    with qv.Program(env.host_path('C:\\windows\\system32\\' + SAVER), ['/c'], cwd=work) as program:
        code, out = qv.run(driver, ['settings-of', SAVER, 'wait', 'pause', '1500', 'post', '2', 'gone'],
                           cwd=work, timeout=120)
        assert code == 0, 'the driver ended with %s: %r; the module %s: %r' % (
            code, out, 'is running' if program.running() else 'ended with %s' % program.process.poll(),
            program.output())
        assert program.ended_after_dialog(), 'the dialog did not end with Cancel'


def main():
    driver = qv.exe('saver_driver')
    work = qv.fresh_workdir()
    peer = qv.CollectionPeer()
    try:
        with qv.PrivateEnvironment('analytics') as env:
            env.install('de')
            qv.reg_add(MAKER_KEY, 'AnalyticsEndpoint', 'http://127.0.0.1:%d/g/collect' % peer.port)
            qv.reg_add(MAKER_KEY, 'AnalyticsMeasurementId', 'G-LOOPBACK1')
            qv.reg_delete(MAKER_KEY, 'DisableAnalytics')
            open_and_close_settings(env, driver, work)
            hits = peer.wait_for(2)
            events = [query.get('en') for _, query, _ in hits]
            assert events[:2] == ['page_view', 'ScreenView'], 'events %s' % events
            client = qv.reg_query(MAKER_KEY, 'ClientGuid')
            assert client is not None, 'no client id was stored'
            sessions = qv.reg_query(MAKER_KEY, 'SessionCount')
            assert sessions == ('REG_SZ', '1'), 'SessionCount is %s' % (sessions,)
            for path, query, _ in hits[:2]:
                assert path == '/g/collect', 'path %r' % path
                assert query['cid'] == client[1], query
                assert query['ep.page_title'] == 'Quorvane/Settings', query
                assert query['ep.page_location'] == 'Quorvane/Settings', query
                for name, value in (('up.app_name', 'Quorvane'), ('up.app_version', '1.2.3'), ('up.language', 'de'),
                                    ('ul', 'de'), ('up.screen_count', '1')):
                    assert query.get(name) == value, '%s is %r in %s' % (name, query.get(name), query)
                width, height = (int(v) for v in query['sr'].split('x'))
                assert width >= 640 and height >= 480, query['sr']
                assert query.get('up.screen_size') == query['sr'], query  # one monitor: the primary screen
                assert 'up.screen_size2' not in query and 'up.screen_size1' not in query, query
                assert query.get('up.os_version', '').count('.') == 2, query

            # Switched off: the dialog opens as before and sends nothing.
            qv.reg_add(MAKER_KEY, 'DisableAnalytics', '')
            before = len(peer.hits)
            open_and_close_settings(env, driver, work)
            # A hit would come within a while of the dialog's end; the while grows with the machine's load.
            time.sleep(qv.limit(2))
            assert len(peer.hits) == before, 'hits went out with analytics off: %s' % peer.hits[before:]
            assert qv.reg_query(MAKER_KEY, 'SessionCount') == ('REG_SZ', '1'), 'a session was counted'
    finally:
        peer.close()
    print('saver analytics: 2 passed, 0 failed')


if __name__ == '__main__':
    try:
        main()
    except AssertionError as e:
        print('FAILED:', e)
        traceback.print_exc(file=sys.stdout)  # the failing line, also when the message is empty
        sys.exit(1)
