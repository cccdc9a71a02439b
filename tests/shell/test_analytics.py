"""The show program's analytics hits reach the collection endpoint the maker key names (here an HTTP
peer on loopback), with the client's identity, session and screen; with "DisableAnalytics" none are
sent. Nothing leaves the machine."""
import time
import unittest

import qvharness as h
from test_show_program import MAKER_KEY, InstalledShow


CollectionPeer = h.CollectionPeer


class Analytics(InstalledShow):
    def setUp(self):
        self.peer = CollectionPeer()
        self.addCleanup(self.peer.close)
        h.reg_add(MAKER_KEY, 'AnalyticsEndpoint', 'http://127.0.0.1:%d/g/collect' % self.peer.port)
        h.reg_add(MAKER_KEY, 'AnalyticsMeasurementId', 'G-LOOPBACK1')

    def run_show_briefly(self):
        program = self.start()
        self.window(program)
        self.wait_for_log('Start-up: the first frame was presented', after=0)
        return program

    def stop(self, program):
        h.close_program_windows('quorshow.exe')
        self.assertEqual(self.ended(program), 0)

    def test_hits_carry_identity_session_and_screen(self):
        h.reg_delete(MAKER_KEY, 'DisableAnalytics')
        program = self.run_show_briefly()
        hits = self.peer.wait_for(3)
        self.stop(program)
        self.assertEqual([q['en'] for _, q, _ in hits[:3]], ['timing_complete', 'page_view', 'ScreenView'])
        client = h.reg_query(MAKER_KEY, 'ClientGuid')
        self.assertIsNotNone(client, 'no client id was stored')
        self.assertRegex(client[1], r'^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$')
        sessions = h.reg_query(MAKER_KEY, 'SessionCount')[1]
        for path, query, agent in hits:
            self.assertEqual(path, '/g/collect')
            self.assertEqual(query['tid'], 'G-LOOPBACK1')
            self.assertEqual(query['cid'], client[1])
            self.assertEqual(query['sct'], sessions)
            self.assertEqual(query['up.app_name'], 'Quorvane')
            self.assertEqual(query['up.app_version'], '1.2')
            self.assertEqual(query['sr'], '1280x1024')
            self.assertEqual(query['ul'], 'en')
            self.assertTrue(agent, 'the hit carried no user agent')
        view = hits[1][1]
        self.assertEqual(view['ep.page_location'], 'Quorvane/Screensaver')
        self.assertEqual(view['ep.page_title'], 'Quorvane/Screensaver')

        # The next run is the next session of the same client.
        program = self.run_show_briefly()
        later = self.peer.wait_for(len(hits) + 3)
        self.stop(program)
        self.assertEqual(later[-1][1]['cid'], client[1])
        self.assertEqual(int(later[-1][1]['sct']), int(sessions) + 1)

    def test_nothing_is_sent_when_analytics_is_disabled(self):
        h.reg_add(MAKER_KEY, 'DisableAnalytics', '1')
        self.addCleanup(h.reg_delete, MAKER_KEY, 'DisableAnalytics')
        before = h.reg_query(MAKER_KEY, 'SessionCount')
        program = self.run_show_briefly()
        # A hit would come within a while of the start; the while grows with the machine's load.
        time.sleep(h.limit(2))
        self.stop(program)
        self.assertEqual(self.peer.hits, [])
        self.assertEqual(h.reg_query(MAKER_KEY, 'SessionCount'), before)


if __name__ == '__main__':
    unittest.main()
