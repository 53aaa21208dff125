#!/usr/bin/env python3
"""mail on this machine's own mail system (ROOTDIR unset): it hands its
letters to the real transport (/usr/sbin/sendmail, Debian's exim4) in the
Internet format and reads the users' mailboxes in /var/mail.  Two local
users made for the test (and removed again) write to each other: Python's
mailbox reads what the transport delivered, a copy that the transport pipes
out through each user's .forward shows the message byte for byte as the
transport received it, and a reply made with mail reaches the sender.
Deliveries through the transport racing quits of the same mailbox lose
nothing.

Needs root (to make the users) and exim4; prints "skipped: needs exim4" and
exits 77 otherwise.

Usage: host_transport_test.py <path of build/bin/mail>
"""
import mailbox
import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

MAIL = None
TRANSPORT = "/usr/sbin/sendmail"
SPOOL = "/var/mail"


def exim_present():
    return os.geteuid() == 0 and os.path.exists("/usr/sbin/exim4") and os.access(TRANSPORT, os.X_OK) \
        and os.path.isdir(SPOOL) and shutil.which("useradd") is not None


def messages(path):
    """Every message of a mailbox file, in order."""
    if not os.path.exists(path):
        return []
    box = mailbox.mbox(path, create=False)
    try:
        return list(box)
    finally:
        box.close()


def wait_until(condition, seconds=60):
    """Polls: the transport delivers in a process of its own, a moment later."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return condition()


class User:
    """A local user with a home under `base`, whose .forward keeps the
    message in the spool and pipes a copy of it, as the transport got it,
    into ~/raw."""

    def __init__(self, name, base):
        self.name = name
        self.home = os.path.join(base, name)
        self.spool = os.path.join(SPOOL, name)
        subprocess.run(["userdel", "-r", name], capture_output=True)
        subprocess.run(["useradd", "-m", "-d", self.home, "-s", "/bin/sh", name], check=True, capture_output=True)
        entry = pwd.getpwnam(name)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        keeper = os.path.join(self.home, "keep-raw")
        with open(keeper, "w") as f:
            f.write("#!/bin/sh\nexec cat >> %s/raw\n" % self.home)
        os.chmod(keeper, 0o755)
        with open(os.path.join(self.home, ".forward"), "w") as f:
            f.write('\\%s, "|%s"\n' % (name, keeper))
        for path in (keeper, os.path.join(self.home, ".forward")):
            os.chown(path, self.uid, self.gid)

    def remove(self):
        subprocess.run(["userdel", "-r", self.name], capture_output=True)
        for path in (self.spool, self.spool + ".lock"):
            if os.path.lexists(path):
                os.remove(path)

    def mail(self, arguments, commands):
        """mail as this user on the host's own places: no ROOTDIR, MAIL or TMPDIR."""
        env = {"PATH": "/usr/bin:/bin:/usr/sbin:/sbin", "HOME": self.home, "LOGNAME": self.name, "SHELL": "/bin/sh",
               "LANG": "C"}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        return subprocess.run([MAIL] + arguments, input=commands.encode(), capture_output=True, env=env,
                              cwd=self.home, user=self.uid, group=self.gid, extra_groups=[], timeout=120)

    def raw(self):
        path = os.path.join(self.home, "raw")
        if not os.path.exists(path):
            return ""
        with open(path) as f:
            return f.read()


class HostTransport(unittest.TestCase):
    def setUp(self):
        self.base = tempfile.mkdtemp(prefix="mail-transport-")
        os.chmod(self.base, 0o755)
        self.addCleanup(shutil.rmtree, self.base, True)
        tag = "mt%d" % (os.getpid() % 100000)
        self.ann = User(tag + "ann", self.base)
        self.addCleanup(self.ann.remove)
        self.bob = User(tag + "bob", self.base)
        self.addCleanup(self.bob.remove)
        # Before the users go: the transport has finished with their mail
        # (a user removed under a delivery would leave it frozen in the queue).
        self.addCleanup(wait_until, lambda: tag not in subprocess.run(["exim4", "-bp"], capture_output=True,
                                                                        text=True).stdout, 30)

    def test_letter_and_reply_through_the_transport(self):
        body = "first\n.\nFrom here\nlast\n"
        sent = self.ann.mail(["-s", "through the transport", self.bob.name], body)
        self.assertEqual(sent.returncode, 0, sent.stderr)
        self.assertEqual(sent.stderr, b"")
        self.assertTrue(wait_until(lambda: len(messages(self.bob.spool)) == 1), "never delivered")
        letter = messages(self.bob.spool)[0]
        self.assertEqual(letter["Subject"], "through the transport")
        self.assertIn(self.ann.name, letter["From"])         # the transport's From:
        self.assertIsNotNone(letter["Date"])
        self.assertEqual(letter.get_payload(), "first\n.\n>From here\nlast\n")   # as an mbox stores it

        # As the transport received it: no envelope line among the header
        # lines, the body intact.
        self.assertTrue(wait_until(lambda: "\n\n" in self.bob.raw()))
        raw = self.bob.raw()
        header, received_body = raw.split("\n\n", 1)
        self.assertEqual([line for line in header.split("\n")[1:] if line.startswith("From ")], [])
        self.assertEqual(received_body, body + "\n")   # the pipe adds one empty line

        # bob reads his mailbox in /var/mail and replies to everyone with
        # mail itself; his own address, as the transport wrote it, is an
        # alternate.
        with open(os.path.join(self.bob.home, "mail.rc"), "w") as f:
            f.write("alternates %s\n" % letter["To"].strip())
        replied = self.bob.mail([], "r 1\nthe reply\n~.\nx\n")
        self.assertEqual(replied.returncode, 0, replied.stderr)
        self.assertIn(b"Subject: Re: through the transport", replied.stdout)
        self.assertTrue(wait_until(lambda: len(messages(self.ann.spool)) == 1), "the reply never arrived")
        self.assertEqual(messages(self.bob.spool)[1:], [])
        reply = messages(self.ann.spool)[0]
        self.assertEqual(reply["Subject"], "Re: through the transport")
        self.assertEqual(reply.get_payload(), "the reply\n")

    def test_deliveries_racing_quits(self):
        """The transport's deliveries into /var/mail against bob's quits
        (which move what he read to ~/mbox): every message exactly once."""
        count = int(os.environ.get("MAIL_TRANSPORT_ROUNDS", "30"))
        failures = []

        def deliver():
            for i in range(count):
                sent = subprocess.run([TRANSPORT, "-i", "--", self.bob.name], capture_output=True,
                                      input=("Subject: race %d\n\nbody %d\nFrom the race\n" % (i, i)).encode())
                if sent.returncode != 0:
                    failures.append(sent.stderr)
                time.sleep(random.random() * 0.02)

        deliverer = threading.Thread(target=deliver)
        deliverer.start()
        mbox = os.path.join(self.bob.home, "mbox")
        rounds = 0
        while deliverer.is_alive() or rounds < 5:
            quit = self.bob.mail(["-N"], "1\nquit\n" if rounds % 2 else "quit\n")
            self.assertIn(quit.returncode, (0, 1), quit.stdout + quit.stderr)   # 1: no mail yet
            self.assertEqual(quit.stderr, b"")
            rounds += 1
        deliverer.join()
        self.assertEqual(failures, [])

        def subjects():
            return sorted(m["Subject"] for m in messages(self.bob.spool) + messages(mbox))

        expected = sorted("race %d" % i for i in range(count))
        self.assertTrue(wait_until(lambda: len(subjects()) >= count), "the transport never delivered everything")
        self.bob.mail(["-N"], "quit\n")
        self.assertEqual(subjects(), expected)
        for m in messages(self.bob.spool) + messages(mbox):
            number = m["Subject"].split()[1]
            self.assertEqual(m.get_payload(), "body %s\n>From the race\n" % number)

    def test_lists_reach_the_transport_with_commas(self):
        sent = self.ann.mail(["-s", "two", self.bob.name, self.ann.name], "to both\n")
        self.assertEqual(sent.returncode, 0, sent.stderr)
        for user in (self.ann, self.bob):
            self.assertTrue(wait_until(lambda: len(messages(user.spool)) == 1), user.name)
        self.assertTrue(wait_until(lambda: "\n\n" in self.bob.raw()))
        header = self.bob.raw().split("\n\n", 1)[0]
        to = [line for line in header.split("\n") if line.startswith("To: ")]
        self.assertEqual(len(to), 1, header)
        self.assertEqual([a.strip().split("@")[0] for a in to[0][4:].split(",")], [self.bob.name, self.ann.name])


if __name__ == "__main__":
    MAIL = sys.argv.pop(1)
    if not exim_present():
        print("skipped: needs exim4 (and root to make the test's users)")
        sys.exit(77)
    unittest.main()
