"""The show program's analytics hits reach the collection endpoint the maker key names (here an HTTP
peer on loopback), with the client's identity, session and screen; with "DisableAnalytics" none are
sent. Nothing leaves the machine."""
import http.server
import threading
import time
import unittest
import urllib.parse

import qvharness as h
from test_show_program import MAKER_KEY, InstalledShow


class CollectionPeer:
    """An HTTP server on 127.0.0.1 that records every request's path and query."""

    def __init__(self):
        hits = self.hits = []

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                length = int(self.headers.get('Content-Length') or 0)
                self.rfile.read(length)
                parsed = urllib.parse.urlparse(self.path)
                hits.append((parsed.path, dict(urllib.parse.parse_qsl(parsed.query)),
                             self.headers.get('User-Agent', '')))
                self.send_response(204)
                self.end_headers()

            do_GET = do_POST

            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def wait_for(self, count, timeout=30.0):
        deadline = time.time() + timeout
        while time.time() < deadline and len(self.hits) < count:
            time.sleep(0.2)
        return list(self.hits)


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
        self.assertEqual(program.wait(30), 0)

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
        time.sleep(2)
        self.stop(program)
        self.assertEqual(self.peer.hits, [])
        self.assertEqual(h.reg_query(MAKER_KEY, 'SessionCount'), before)


if __name__ == '__main__':
    unittest.main()
