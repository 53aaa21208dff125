#!/usr/bin/env python3
"""MIME messages as mail shows them, held against Python's email package.

Python's email package writes a mailbox of everyday Internet mail
(multipart/alternative, a base64 PDF beside UTF-8 text, quoted-printable
with soft breaks and "=3D", ISO-8859-1 and UTF-8 subjects in both
encodings, an RFC 2231 file name, nested multiparts) and a few damaged
ones (a missing closing boundary, broken base64).  What mail prints for
each text part must be what Python decodes for it; other parts are named
by one line each; a message without MIME-Version is shown as stored; the
header summary shows decoded subjects.

Usage: mime_display_test.py <path of build/bin/mail>
"""
import email
import email.policy
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
from email.message import EmailMessage

MAIL = None
PDF = bytes(range(256)) * 480          # 120 KB of bytes that are no text
PNG = b"\x89PNG\r\n\x1a\n" + bytes(2000)


def message(subject, sender="ann@example.org"):
    m = EmailMessage(policy=email.policy.default)
    m["From"] = sender
    m["To"] = "joe@example.org"
    m["Subject"] = subject
    m["Date"] = "Mon, 21 Dec 2026 09:00:00 +0000"
    return m


def alternative():
    m = message("Lunch on Friday")
    m.set_content("Shall we meet at noon, at the café?\nAnn\n")
    m.add_alternative("<html><body><p>Shall we meet at <b>noon</b>?</p></body></html>\n", subtype="html")
    return m


def mixed_with_pdf():
    m = message("Quarterly report")
    m.set_content("Здравствуйте! The report is attached.\n", charset="utf-8", cte="base64")
    m.add_attachment(PDF, maintype="application", subtype="pdf", filename="report.pdf")
    return m


def quoted_printable():
    m = message("Formula")
    text = ("A line long enough that the encoder must break it softly, with an equals sign "
            "a=b and more text after it, and an accent: é.\nSecond line, x = y.\n")
    m.set_content(text, charset="utf-8", cte="quoted-printable")
    return m


def latin1_subject_q():
    m = message("Café crème")
    del m["Subject"]
    m["Subject"] = "=?iso-8859-1?q?Caf=E9_cr=E8me?="
    m.set_content("Grüße aus Köln\n", charset="iso-8859-1", cte="quoted-printable")
    return m


def utf8_subject_b():
    m = message("x")
    del m["Subject"]
    m["Subject"] = "=?utf-8?b?5pel5pys6Kqe44Gu5Lu25ZCN?= =?utf-8?b?44Gn44GZ?="
    m.set_content("本文です。\n", charset="utf-8", cte="8bit")
    return m


def rfc2231_filename():
    m = message("Résumé attached")
    m.set_content("See the file.\n")
    m.add_attachment(b"plain file contents\n", maintype="application", subtype="octet-stream",
                     filename=("utf-8", "", "naïve résumé.txt"))
    return m


def nested():
    m = message("Nested parts")
    m.set_content("Plain alternative inside mixed.\n")
    m.add_alternative("<p>HTML alternative</p>\n", subtype="html")
    m.make_mixed()
    m.add_attachment(PNG, maintype="image", subtype="png", filename="dot.png")
    inner = EmailMessage()
    inner.set_content("A second text, after the image.\n")
    m.attach(inner)
    return m


def html_only():
    m = message("Only HTML")
    m.set_content("<html><head><style>p {color: red}</style></head><body><p>Tom &amp; Jerry&nbsp;&lt;3</p>"
                  "<ul><li>one</li><li>two</li></ul></body></html>\n", subtype="html")
    return m


MISSING_CLOSE = (b"From: ann@example.org\nSubject: cut short\nMIME-Version: 1.0\n"
                 b"Content-Type: multipart/mixed; boundary=\"XX\"\n\npreamble\n--XX\n"
                 b"Content-Type: text/plain\n\nfirst part\n--XX\nContent-Type: text/plain; charset=utf-8\n"
                 b"Content-Transfer-Encoding: quoted-printable\n\nsecond part, no end=21\n")
BROKEN_BASE64 = (b"From: ann@example.org\nSubject: broken\nMIME-Version: 1.0\n"
                 b"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                 b"SGVsbG8g*** not base64 ***\nd29ybGQ=\n")
NOT_MIME = (b"From: ann@example.org\nSubject: =?utf-8?q?left_as_it_is?=\n\n"
            b"Content-Transfer-Encoding: base64\naGVsbG8=\n=3D stays\n")


class Fixture:
    def __init__(self, test, messages):
        self.dir = tempfile.mkdtemp(prefix="mail-mime-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        spool = os.path.join(self.dir, "root", "usr", "mail")
        os.makedirs(spool)
        self.box = os.path.join(spool, "joe")
        box = mailbox.mbox(self.box)
        for m in messages:
            # Raw bytes are stored as they are (a parsed message would be
            # written anew, its damage mended).
            if isinstance(m, bytes):
                box.add(b"From ann@example.org Thu Jan  1 00:00:00 1970\n" + m)
                continue
            entry = mailbox.mboxMessage(m.as_bytes())
            entry.set_from(m["From"] if "@" not in m["From"] else "ann@example.org", time.gmtime(0))
            box.add(entry)
        box.close()
        self.parsed = [email.message_from_bytes(m.as_bytes() if not isinstance(m, bytes) else m,
                                                policy=email.policy.default) for m in messages]

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "TMPDIR": self.dir,
               "ROOTDIR": os.path.join(self.dir, "root"), "LOGNAME": "joe", "SHELL": "/bin/sh",
               "quiet": "", "prompt": ""}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra)
        return env

    def run(self, commands, **extra):
        done = subprocess.run([MAIL, "-N"], input=(commands + "exit\n").encode(), capture_output=True,
                              env=self.env(**extra), timeout=120)
        if done.stderr:
            raise AssertionError("mail wrote to standard error: %r" % done.stderr)
        return done.stdout

    def body_shown(self, number, **extra):
        """What `print` shows after the message's header."""
        out = self.run("print %d\n" % number, **extra)
        start = ("Message %2d:\n" % number).encode()
        assert out.startswith(start), out[:200]
        header_end = out.index(b"\n\n") + 2
        assert out.endswith(b"\n\n"), out[-100:]
        return out[header_end:-1].decode("utf-8")

    def header_shown(self, number):
        out = self.run("print %d\n" % number)
        return out[:out.index(b"\n\n") + 1].decode("utf-8")


def text_of(part):
    return part.get_content()


def parts_of(m):
    return [p for p in m.walk() if not p.is_multipart()]


class TextParts(unittest.TestCase):
    def test_each_text_part_is_what_python_decodes(self):
        messages = [alternative(), mixed_with_pdf(), quoted_printable(), latin1_subject_q(), utf8_subject_b(),
                    rfc2231_filename(), nested()]
        f = Fixture(self, messages)
        plain = [[p for p in parts_of(m) if p.get_content_type() == "text/plain"] for m in f.parsed]
        expected = [
            text_of(plain[0][0]),
            text_of(plain[1][0]) + "[-- 2: report.pdf  application/pdf  120 KB --]\n",
            text_of(plain[2][0]),
            text_of(plain[3][0]),
            text_of(plain[4][0]),
            text_of(plain[5][0]) + "[-- 2: naïve résumé.txt  application/octet-stream  20 bytes --]\n",
            text_of(plain[6][0]) + "[-- 3: dot.png  image/png  2 KB --]\n[-- 4: text/plain  32 bytes --]\n"
            + text_of(plain[6][1]),
        ]
        for number, want in enumerate(expected, 1):
            with self.subTest(message=number):
                self.assertEqual(f.body_shown(number), want)

    def test_html_alone_is_shown_as_text(self):
        f = Fixture(self, [html_only()])
        self.assertEqual(f.body_shown(1), "Tom & Jerry <3\n\n* one\n* two\n")

    def test_html_through_the_users_command(self):
        f = Fixture(self, [html_only()])
        shown = f.run('set htmlfilter="tr a-z A-Z"\nprint 1\n').decode()
        self.assertIn("<HTML><HEAD><STYLE>", shown)

    def test_the_pager_counts_the_lines_shown(self):
        # The PDF takes 2,000 stored lines and one shown: crt 40 shows the
        # message itself, and pages it stored.
        f = Fixture(self, [mixed_with_pdf()])
        setting = 'set crt=40 PAGER="sed s/^/paged:/"\n'
        self.assertNotIn("paged:", f.run(setting + "print 1\n").decode())
        self.assertIn("paged:", f.run(setting + "set rawmime\nprint 1\n").decode())

    def test_damaged_messages_lose_nothing(self):
        f = Fixture(self, [MISSING_CLOSE, BROKEN_BASE64])
        self.assertEqual(f.body_shown(1), "first part\n[-- 2: text/plain  21 bytes --]\nsecond part, no end!\n")
        self.assertEqual(f.body_shown(2), "SGVsbG8g*** not base64 ***\nd29ybGQ=\n")


class Headers(unittest.TestCase):
    def test_encoded_words_decoded_in_the_header_and_summary(self):
        long_subject = message("Ünïcödé sübjéct thät rüns wéll pätt twénty-fïvé")   # Python folds and encodes it
        f = Fixture(self, [latin1_subject_q(), utf8_subject_b(), long_subject, message("日本語" * 10)])
        self.assertIn("\nSubject: Café crème\n", f.header_shown(1))
        self.assertIn("\nSubject: 日本語の件名です\n", f.header_shown(2))
        summary = f.run("from *\n").decode().splitlines()
        # The subject is cut at 25 columns, at a character boundary (a
        # Japanese character takes two).
        self.assertEqual([line[line.index(":00") + 15:] for line in summary],
                         ["Café crème", "日本語の件名です", "Ünïcödé sübjéct thät rüns", "日本語" * 4])

    def test_subjects_in_both_encodings_and_charsets(self):
        # Written as bytes: Python's generator would encode them anew in UTF-8.
        subjects = [b"=?iso-8859-1?q?Caf=E9_cr=E8me?=", b"=?ISO-8859-1?B?Q2Fm6SBjcuhtZQ==?=",
                    b"=?utf-8?q?=E6=97=A5=E6=9C=AC_text?=", b"=?UTF-8?b?5pel5pys?= =?utf-8?Q?_and_more?=",
                    b"Re: =?utf-8?q?na=C3=AFve?= plan"]
        raw = [b"From: ann@example.org\nSubject: " + s + b"\nMIME-Version: 1.0\n\nbody\n" for s in subjects]
        f = Fixture(self, raw)
        for number, parsed in enumerate(f.parsed, 1):
            with self.subTest(subject=subjects[number - 1]):
                self.assertIn("\nSubject: %s\n" % parsed["Subject"], f.header_shown(number))

    def test_raw_view_shows_the_stored_bytes(self):
        f = Fixture(self, [mixed_with_pdf(), latin1_subject_q()])
        with open(f.box, "rb") as box:
            stored = box.read()
        first = stored[:stored.index(b"\nFrom ann@example.org", 10) + 1]
        shown = f.run("set rawmime\nprint 1\nfrom 2\nset\n").decode()
        lines = shown.splitlines()
        self.assertTrue(shown.startswith("Message  1:\n" + first.decode() + "\n"), shown[:300])
        summary = [line for line in lines if "Thu Jan  1 00:00 " in line]
        self.assertEqual(len(summary), 1, shown)
        self.assertRegex(summary[0], r"  =\?[-\w]+\?q\?Caf=[0-9A-F=]+_cr=\w+$")   # as stored
        self.assertEqual(lines[-1], "rawmime")       # listed after the built-in variables


def forwarding():
    m = message("Fwd: lunch")
    m.set_content("Forwarded below.\n")
    m.add_attachment(alternative())      # message/rfc822
    return m


class SavePart(unittest.TestCase):
    def test_parts_saved_decoded_and_files_never_overwritten(self):
        f = Fixture(self, [mixed_with_pdf(), rfc2231_filename(), forwarding()])
        pdf = os.path.join(f.dir, "report.pdf")
        out = f.run("savepart 2 %s\nsavepart 1 2 %s\nsavepart 2 2 %s/notes.txt\nsavepart 1 5 x\nsavepart 2\n"
                    % (pdf, pdf, f.dir)).decode()
        with open(pdf, "rb") as saved:
            self.assertEqual(saved.read(), PDF)
        with open(os.path.join(f.dir, "notes.txt"), "rb") as saved:
            self.assertEqual(saved.read(), b"plain file contents\n")
        self.assertEqual(oct(os.stat(pdf).st_mode & 0o777), "0o600")
        self.assertEqual(out.splitlines(), [
            '"%s" [New file] %d/%d' % (pdf, PDF.count(b"\n"), len(PDF)),
            '"%s" exists; not overwritten' % pdf,
            '"%s/notes.txt" [New file] 1/20' % f.dir,
            "No part 5 in message 1",
            "Usage: savepart [message] part file",
        ])

    def test_a_message_part_is_appended_to_a_mailbox(self):
        f = Fixture(self, [forwarding()])
        box = os.path.join(f.dir, "saved")
        f.run("savepart 2 %s\nsavepart 2 %s\n" % (box, box))
        saved = mailbox.mbox(box)
        self.addCleanup(saved.close)
        self.assertEqual(len(saved), 2)
        for m in saved:
            m = email.message_from_bytes(m.as_bytes(), policy=email.policy.default)
            self.assertEqual(m["Subject"], "Lunch on Friday")
            self.assertEqual(m.get_body(("plain",)).get_content(), "Shall we meet at noon, at the café?\nAnn\n")


class Replies(unittest.TestCase):
    def read_back(self, path):
        box = mailbox.mbox(path)
        self.addCleanup(box.close)
        return [email.message_from_bytes(m.as_bytes(), policy=email.policy.default) for m in box]

    def test_a_reply_quotes_decoded_text_and_is_sent_as_utf8(self):
        original = message("Grüße aus Köln", sender="ann")
        original.replace_header("To", "joe")
        original.set_content("Wie geht's? Schöne Grüße.\n", charset="utf-8", cte="base64")
        f = Fixture(self, [original])
        f.run("reply 1\n~m 1\nSehr gut, danke – bis bald.\n~.\n")
        replies = self.read_back(os.path.join(f.dir, "root", "usr", "mail", "ann"))
        self.assertEqual(len(replies), 1)
        reply = replies[0]
        self.assertEqual(reply["Subject"], "Re: Grüße aus Köln")
        self.assertEqual(reply["MIME-Version"], "1.0")
        self.assertEqual(reply.get_content_type(), "text/plain")
        self.assertEqual(reply.get_content_charset(), "utf-8")
        self.assertEqual(reply["Content-Transfer-Encoding"], "8bit")
        body = reply.get_content()
        self.assertIn("\tSubject: Grüße aus Köln\n", body)
        self.assertIn("\tWie geht's? Schöne Grüße.\n", body)
        self.assertIn("\nSehr gut, danke – bis bald.\n", body)

    def test_ascii_mail_is_sent_as_before(self):
        f = Fixture(self, [])
        subprocess.run([MAIL, "-s", "plain", "bob"], input=b"just ascii\n", env=f.env(), check=True,
                       capture_output=True, timeout=60)
        with open(os.path.join(f.dir, "root", "usr", "mail", "bob"), "rb") as box:
            text = box.read()
        self.assertEqual(text.split(b"\n", 1)[1], b"To: bob\nSubject: plain\n\njust ascii\n\n")


class NotMime(unittest.TestCase):
    def test_message_without_mime_version_is_shown_as_stored(self):
        f = Fixture(self, [NOT_MIME])
        with open(f.box, "rb") as box:
            stored = box.read()
        self.assertEqual(f.run("print 1\n"), b"Message  1:\n" + stored + b"\n")


if __name__ == "__main__":
    MAIL = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=1)
