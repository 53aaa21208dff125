#!/usr/bin/env python3
"""mail in a shared spool: the mailbox directory is root:mail 2775, as the
host's own spool is, so a user cannot create files beside the mailbox.  The
test makes a user of its own and runs mail as that user; deliverers run as
root and take the dot lock (through the host's helper), the fcntl lock, or
both (Python's mailbox module).  Every message must be found exactly once,
byte for byte.

Usage: spool_test.py <path of the test build of mail>
Environment: MAIL_SPOOL_ROUNDS (quits raced by the deliverers, default 12).
"""
import fcntl
import grp
import multiprocessing
import os
import pwd
import random
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import no_loss_test  # noqa: E402
from no_loss_test import Fixture, make_message, read, stored_body  # noqa: E402

MAIL = None
USER = "spooltest%d" % os.getpid()
HELPER = shutil.which("dotlockfile")


def needs_helper(test):
    if HELPER is None:
        print("skipped: needs dotlockfile (liblockfile-bin)")
        test.skipTest("needs dotlockfile")


class Spool(Fixture):
    """The spool directory under ROOTDIR made root:mail 2775, the user's
    mailbox in it (user:mail 0660) and the user's home, where MBOX lives."""

    def __init__(self, test):
        Fixture.__init__(self, test)
        os.chmod(self.dir, 0o755)
        mail_group = grp.getgrnam("mail").gr_gid
        os.chown(self.spool, 0, mail_group)
        os.chmod(self.spool, 0o2775)
        self.uid = pwd.getpwnam(USER).pw_uid
        self.user = USER
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.home, 0o755)
        os.chown(self.home, self.uid, -1)
        self.box = os.path.join(self.spool, USER)
        self.mbox = os.path.join(self.home, "mbox")
        open(self.box, "wb").close()
        os.chown(self.box, self.uid, mail_group)
        os.chmod(self.box, 0o660)

    def process_options(self):
        return {"user": self.uid, "group": grp.getgrnam("users").gr_gid, "extra_groups": [], "cwd": self.home}

    def append_raw(self, message):
        """The bytes a deliverer appends; the caller holds the lock it honours."""
        with open(self.box, "ab") as out:
            out.write(message.as_bytes(unixfrom=True).replace(b"\nFrom the", b"\n>From the") + b"\n")
        self.expected[message["Message-ID"]] = stored_body(message)

    def deliver_with_dot_lock_only(self, message):
        lock = self.box + ".lock"
        while subprocess.run([HELPER, "-q", "-l", "-r", "0", "-p", lock]).returncode != 0:
            time.sleep(0.002)
        try:
            self.append_raw(message)
        finally:
            subprocess.run([HELPER, "-q", "-u", lock])

    def deliver_with_fcntl_only(self, message):
        with open(self.box, "ab") as out:
            fcntl.lockf(out, fcntl.LOCK_EX)
            self.append_raw(message)
            fcntl.lockf(out, fcntl.LOCK_UN)


class DotLock(unittest.TestCase):
    def test_quit_in_the_spool(self):
        needs_helper(self)
        s = Spool(self)
        for i in range(6):
            s.deliver(make_message("m%d" % i, read=i < 2))
        result = s.run_mail()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"Saved 2 messages", result.stdout)
        self.assertIn(b"Held 4 messages", result.stdout)
        self.assertEqual(os.listdir(s.spool), [USER])
        s.assert_every_message_once(self)

    def test_no_dot_lock_no_rewrite(self):
        s = Spool(self)
        for i in range(4):
            s.deliver(make_message("m%d" % i, read=i < 2))
        with open(s.mbox, "wb") as out:
            out.write(b"")
        os.chown(s.mbox, s.uid, -1)
        box_before = read(s.box)
        # Without the helper on PATH no dot lock can be made in the spool.
        result = s.run_mail("quit\n", PATH="/nonexistent")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(b"No lock file can be made for \"%s\"; it is left as it is" % s.box.encode(), result.stdout)
        self.assertNotIn(b"Saved", result.stdout)
        self.assertEqual(read(s.box), box_before)
        self.assertEqual(read(s.mbox), b"")

    def test_deliverers_racing_quits(self):
        needs_helper(self)
        s = Spool(self)
        for i in range(10):
            s.deliver(make_message("start%d" % i, read=i % 2 == 0))
        rounds = int(os.environ.get("MAIL_SPOOL_ROUNDS", "12"))
        deliverers = [s.deliver, s.deliver_with_dot_lock_only, s.deliver_with_fcntl_only]
        kinds = ("python", "dot", "fcntl")

        def messages(kind):
            return [make_message("%s%d" % (kind, i), read=i % 3 == 0) for i in range(rounds * 3)]

        def deliver(kind, how):
            for m in messages(kind):
                how(m)
                time.sleep(random.random() * 0.01)

        # Each deliverer is a process of its own, as real deliverers are: fcntl
        # locks belong to a process, so threads of one would not exclude each
        # other, and closing any descriptor of the mailbox would drop them.
        context = multiprocessing.get_context("fork")
        running = [context.Process(target=deliver, args=(kind, how)) for kind, how in zip(kinds, deliverers)]
        for p in running:
            p.start()
        quits = 0
        while any(p.is_alive() for p in running) or quits < rounds:
            result = s.run_mail()
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            quits += 1
        for p in running:
            p.join()
            self.assertEqual(p.exitcode, 0, "a deliverer failed (its traceback is above)")
        for kind in kinds:
            for m in messages(kind):
                s.expected[m["Message-ID"]] = stored_body(m)
        s.run_mail()
        s.assert_every_message_once(self)


class InterruptedQuits(unittest.TestCase):
    """A quit that dies in the spool leaves its journal where the next run
    finds it, under HOME; ending signals wait for the copy-back."""

    def check_recovered(self, s, what):
        result = s.run_mail("exit\n")
        self.assertEqual(result.returncode, 0, "%s: %s" % (what, result.stdout + result.stderr))
        self.assertEqual(sorted(os.listdir(s.spool)), [USER], what)
        s.assert_every_message_once(self)

    def test_killed_at_each_step(self):
        needs_helper(self)
        for point in ("journal-committed", "reserved", "copy-back", "copied-back", "marked-copied"):
            with self.subTest(point=point):
                s = Spool(self)
                for i in range(8):
                    s.deliver(make_message("k%d" % i, read=i < 4, extra_lines=200))
                result = s.run_mail(MAIL_FAULT=point)
                self.assertEqual(result.returncode, -9, result.stdout + result.stderr)
                self.assertTrue(os.listdir(os.path.join(s.home, ".mail-rewrite")), point)
                self.check_recovered(s, point)

    def test_real_signals_during_quits(self):
        needs_helper(self)
        rounds = int(os.environ.get("MAIL_SPOOL_ROUNDS", "12"))
        s = Spool(self)
        for i in range(40):
            s.deliver(make_message("s%d" % i, extra_lines=400))
        for round in range(rounds):
            # New mail each round, so every quit has messages to move and
            # the mailbox keeps its size.
            s.deliver(make_message("r%d" % round, read=True, extra_lines=400))
            s.deliver(make_message("n%d" % round, extra_lines=400))
            mail = subprocess.Popen([MAIL, "-N"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, env=s.env(), **s.process_options())
            mail.stdin.write(b"touch 1\nquit\n")
            mail.stdin.close()
            time.sleep(random.random() * 0.05)
            mail.send_signal(random.choice((signal.SIGTERM, signal.SIGHUP, signal.SIGINT)))
            mail.wait(timeout=60)
            self.check_recovered(s, "round %d" % round)


class ForeignJournal(unittest.TestCase):
    def test_journal_of_another_owner_is_set_aside(self):
        needs_helper(self)
        s = Spool(self)
        for i in range(3):
            s.deliver(make_message("m%d" % i, read=i == 0))
        journals = os.path.join(s.home, ".mail-rewrite")
        os.mkdir(journals, 0o700)
        os.chown(journals, s.uid, -1)
        status = os.stat(s.box)
        journal = os.path.join(journals, "%d-%d" % (status.st_dev, status.st_ino))
        with open(journal, "w") as out:   # root's, not the user's
            out.write("MAIL-REWRITE 2 E\n1\n0 6 6 %d %d %d\n%s\nowned!" % (status.st_dev, status.st_ino,
                                                                       len(s.box), s.box))
        said = b""
        for round in range(2):   # and it never stops a later quit
            result = s.run_mail()
            self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
            said += result.stdout
        self.assertEqual(said.count(b"is no rewrite journal of mail for \"%s\"" % s.box.encode()), 1, said)
        self.assertTrue(os.path.exists(journal + ".ignored"))
        self.assertFalse(os.path.exists(journal))
        s.assert_every_message_once(self)


class StaleLocks(unittest.TestCase):
    """A lock in the way is waited for until the deadline, never for ever; a
    stale one that cannot be removed is reported at once."""

    def test_old_directory_in_the_spool(self):
        needs_helper(self)
        s = Spool(self)
        s.deliver(make_message("m", read=True))
        before = read(s.box)
        os.mkdir(s.box + ".lock")
        old = time.time() - 3600
        os.utime(s.box + ".lock", (old, old))
        started = time.monotonic()
        result = s.run_mail("quit\n", MAIL_LOCK_WAIT="300")
        self.assertLess(time.monotonic() - started, 30)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        # Said at start-up, by the quit, and by the quit at the end of input.
        self.assertEqual(result.stdout.count(b"is an old lock that mail cannot remove"), 3, result.stdout)
        self.assertEqual(read(s.box), before)

    def test_others_old_lock_in_a_sticky_directory(self):
        s = Spool(self)
        s.deliver(make_message("m", read=True))
        sticky = os.path.join(s.dir, "sticky")
        os.mkdir(sticky)
        os.chmod(sticky, 0o1777)
        for name, make in (("file", lambda p: open(p, "w").close()),
                           ("dangling", lambda p: os.symlink(os.path.join(s.dir, "nowhere"), p))):
            with self.subTest(lock=name):
                target = os.path.join(sticky, name)
                make(target + ".lock")
                old = time.time() - 3600
                os.utime(target + ".lock", (old, old), follow_symlinks=False)
                result = s.run_mail("save 1 %s\nexit\n" % target, MAIL_LOCK_WAIT="300")
                self.assertIn(b"\"%s.lock\" is an old lock that mail cannot remove" % target.encode(), result.stdout)
                self.assertFalse(os.path.exists(target))

    def test_fresh_lock_is_waited_for_until_the_deadline(self):
        s = Spool(self)
        s.deliver(make_message("m", read=True))
        before = read(s.box)
        open(s.box + ".lock", "w").close()
        result = s.run_mail("quit\n", MAIL_LOCK_WAIT="300")
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn(b"is locked by another program; try again later", result.stdout)
        self.assertEqual(read(s.box), before)


def setUpModule():
    # Users left by runs that were killed before they could remove theirs.
    for entry in pwd.getpwall():
        number = entry.pw_name[len("spooltest"):]
        if entry.pw_name.startswith("spooltest") and number.isdigit() and not os.path.exists("/proc/" + number):
            subprocess.run(["userdel", entry.pw_name], capture_output=True)
    subprocess.run(["useradd", "-M", "-N", "-g", "users", "-s", "/usr/sbin/nologin", USER], check=True,
                   capture_output=True)


def tearDownModule():
    subprocess.run(["userdel", USER], capture_output=True)


if __name__ == "__main__":
    MAIL = no_loss_test.MAIL = os.path.abspath(sys.argv.pop(1))
    if os.geteuid() != 0 or shutil.which("useradd") is None:
        print("skipped: needs root")
        sys.exit(77)
    unittest.main()
