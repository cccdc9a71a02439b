"""A crash of the show program leaves "minidump.dmp", records the report date and starts the report,
which asks the user first: the mail with the log and the dump reaches the mail server the maker key
names (an SMTP peer on loopback here) only after the user agreed. Nothing leaves the machine."""
import email
import email.policy
import glob
import os
import socketserver
import threading
import time
import unittest

import qvharness as h
from test_show_program import MAKER_KEY, TITLE, InstalledShow


class MailPeer:
    """A minimal SMTP server on 127.0.0.1 that keeps every message it is given."""

    def __init__(self):
        messages = self.messages = []

        class Handler(socketserver.StreamRequestHandler):
            def reply(self, line):
                self.wfile.write((line + '\r\n').encode())

            def handle(self):
                self.reply('220 loopback ESMTP')
                while True:
                    line = self.rfile.readline()
                    if not line:
                        return
                    command = line.decode('latin-1').strip().upper()
                    if command.startswith('EHLO'):
                        self.reply('250-loopback')
                        self.reply('250 8BITMIME')
                    elif command.startswith(('HELO', 'MAIL', 'RCPT', 'RSET', 'NOOP')):
                        self.reply('250 OK')
                    elif command == 'DATA':
                        self.reply('354 go on')
                        data = []
                        while True:
                            chunk = self.rfile.readline()
                            if not chunk or chunk in (b'.\r\n', b'.\n'):
                                break
                            data.append(chunk[1:] if chunk.startswith(b'..') else chunk)
                        messages.append(b''.join(data))
                        self.reply('250 queued')
                    elif command == 'QUIT':
                        self.reply('221 bye')
                        return
                    else:
                        self.reply('502 not here')

        self.server = socketserver.ThreadingTCPServer(('127.0.0.1', 0), Handler)
        self.server.daemon_threads = True
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class CrashReport(InstalledShow):
    def setUp(self):
        self.peer = MailPeer()
        self.addCleanup(self.peer.close)
        h.reg_add(MAKER_KEY, 'ErrorReportSmtpUrl', 'smtp://127.0.0.1:%d' % self.peer.port)
        h.reg_add(MAKER_KEY, 'ErrorReportFrom', 'quorvane@localhost')
        h.reg_add(MAKER_KEY, 'ErrorReportTo', 'reports@localhost')

    def dump_files(self):
        return glob.glob(os.path.join(self.env.prefix, 'drive_c', 'users', '*', '**', 'minidump.dmp'),
                         recursive=True)

    def answer_report(self, key):
        box = h.find_window(TITLE, timeout=30, program='quorshow.exe')
        self.assertIsNotNone(box, 'the report did not ask the user')
        h.press_key(box, key)

    def test_1_a_crash_leaves_a_dump_and_sends_nothing_without_consent(self):
        for stale in self.dump_files():
            os.remove(stale)
        program = self.start('/CRASHTEST')
        code = program.wait(60)
        self.assertIsNotNone(code, 'the show did not end after the crash')
        self.assertNotEqual(code, 0, 'a crash ended with success')
        dumps = self.dump_files()
        self.assertTrue(dumps, 'no minidump.dmp was written')
        with open(dumps[0], 'rb') as f:
            self.assertEqual(f.read(4), b'MDMP')
        self.assertIn('EXCEPTION: unhandled exception 0xC0000005', self.log())
        self.assertIsNotNone(h.reg_query(MAKER_KEY, 'LastErrorReportTime'))
        # The crashed run started the report; the user says no.
        self.answer_report('n')
        # A mail would go within a while of the answer; the while grows with the machine's load.
        time.sleep(h.limit(3))
        self.assertEqual(self.peer.messages, [], 'a report was sent without the user agreeing')

    def test_2_the_report_is_mailed_with_log_and_dump_after_consent(self):
        self.assertTrue(self.dump_files(), 'the crash of the first test left no dump')
        report = self.start('/SHOWEXCEPTION', keep_log=True)
        self.answer_report('y')
        deadline = h.Deadline(60)
        while not self.peer.messages and not deadline.passed():
            time.sleep(0.2)
        self.assertEqual(len(self.peer.messages), 1, 'no report mail arrived')
        # The "sent" notice closes the report program.
        self.answer_report('Return')
        self.assertTrue(report.ended_after_dialog(), 'the report program did not end after its notice closed')
        mail = email.message_from_bytes(self.peer.messages[0], policy=email.policy.default)
        self.assertEqual(mail['To'].addresses[0].addr_spec, 'reports@localhost')
        self.assertIn('error report', mail['Subject'])
        attachments = {part.get_filename(): part.get_payload(decode=True) for part in mail.iter_attachments()}
        self.assertEqual(sorted(attachments), ['Quorvane.log', 'minidump.dmp'])
        self.assertTrue(attachments['minidump.dmp'].startswith(b'MDMP'))
        self.assertIn(b'EXCEPTION: unhandled exception 0xC0000005', attachments['Quorvane.log'])
        self.assertIn(b'Architecture: x64', attachments['Quorvane.log'])


if __name__ == '__main__':
    unittest.main()
