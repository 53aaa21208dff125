#!/usr/bin/env python3
"""No mail is lost when mail quits: a delivery racing the quit, a quit killed
with SIGKILL at each step of the rewrite, a full disk, a 1,000-message
mailbox and a 70,000-line message.  Python's mailbox module is the other
program: it writes the fixtures, delivers under the shared lock, and reads
back what mail wrote.

Usage: no_loss_test.py <path of build/bin/mail>
"""
import fcntl
import mailbox
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import unittest

MAIL = None


def make_message(ident, read=False, extra_lines=0):
    body = "body of %s\nFrom the start of a line\n" % ident + "line\n" * extra_lines
    m = mailbox.mboxMessage("From: s%s@example.org\nSubject: message %s\nMessage-ID: <%s@test>\n\n%s"
                            % (ident, ident, ident, body))
    m.set_from("s%s@example.org" % ident, time.gmtime(0))
    if read:
        m.set_flags("RO")
    return m


def stored_body(m):
    """The body as an mbox file holds it: Python escapes "From " lines."""
    return m.get_payload().replace("\nFrom ", "\n>From ")


def contents(path):
    """(Message-ID, body) of every message in a mailbox file, in order."""
    if not os.path.exists(path):
        return []
    box = mailbox.mbox(path, create=False)
    try:
        return [(m["Message-ID"], m.get_payload()) for m in box]
    finally:
        box.close()


def read(path):
    with open(path, "rb") as f:
        return f.read()


class Fixture:
    def __init__(self, test):
        self.dir = tempfile.mkdtemp(prefix="mail-no-loss-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        self.spool = os.path.join(self.dir, "root", "usr", "mail")
        os.makedirs(self.spool)
        self.user = "joe"
        self.home = self.dir
        self.box = os.path.join(self.spool, self.user)
        self.mbox = os.path.join(self.home, "mbox")
        self.expected = {}

    def env(self, **extra):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.home, "TMPDIR": self.home,
               "ROOTDIR": os.path.join(self.dir, "root"), "LOGNAME": self.user, "SHELL": "/bin/sh", "quiet": "",
               "header": ""}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra)
        return env

    def add(self, path, messages):
        box = mailbox.mbox(path)
        box.lock()
        for m in messages:
            box.add(m)
            self.expected[m["Message-ID"]] = stored_body(m)
        box.flush()
        box.unlock()
        box.close()

    def deliver(self, message):
        """Python's mailbox module as a deliverer: the dot lock and the fcntl
        lock, tried again while another program holds them."""
        while True:
            box = mailbox.mbox(self.box)
            try:
                box.lock()
            except mailbox.ExternalClashError:
                box.close()
                time.sleep(0.002)
                continue
            box.add(message)
            self.expected[message["Message-ID"]] = stored_body(message)
            box.flush()
            box.unlock()
            box.close()
            return

    def journal(self):
        """Where mail keeps the rewrite journal of the mailbox: under HOME,
        named for its device and inode."""
        status = os.stat(self.box)
        return os.path.join(self.home, ".mail-rewrite", "%d-%d" % (status.st_dev, status.st_ino))

    def process_options(self):
        """How mail is started (the spool test runs it as a user of its own)."""
        return {}

    def run_mail(self, commands="quit\n", args=("-N",), **extra):
        return subprocess.run([MAIL] + list(args), input=commands.encode(), capture_output=True,
                              env=self.env(**extra), timeout=120, **self.process_options())

    def assert_every_message_once(self, test):
        found = contents(self.box) + contents(self.mbox)
        ids = [ident for ident, _ in found]
        test.assertEqual(sorted(ids), sorted(self.expected), "messages lost or doubled")
        for ident, body in found:
            test.assertEqual(body, self.expected[ident], "body of %s changed" % ident)


class RacingDelivery(unittest.TestCase):
    def test_delivery_racing_quits(self):
        f = Fixture(self)
        f.add(f.box, [make_message("start%d" % i, read=i % 2 == 0) for i in range(10)])
        done = threading.Event()
        errors = []

        def deliver():
            try:
                for i in range(120):
                    f.deliver(make_message("raced%d" % i, read=i % 3 == 0))
                    time.sleep(random.random() * 0.004)
            except Exception as e:  # reported by the main thread
                errors.append(e)
            finally:
                done.set()

        deliverer = threading.Thread(target=deliver)
        deliverer.start()
        rounds = 0
        while not done.is_set() or rounds < 5:
            result = f.run_mail()
            self.assertEqual(result.returncode, 0, result.stderr)
            rounds += 1
        deliverer.join()
        self.assertEqual(errors, [])
        f.run_mail()
        f.assert_every_message_once(self)
        self.assertFalse(os.path.exists(f.box + ".lock"))


# Where a quit can die, in the order it passes them.
KILL_POINTS = ["journal", "journal-written", "journal-committed", "reserved", "marked", "copy-back",
               "copy-back-last", "copied-back", "marked-copied", "cut"]


class KilledQuit(unittest.TestCase):
    def killed_at(self, point, messages, old_mbox):
        f = Fixture(self)
        f.add(f.box, messages)
        if old_mbox:
            f.add(f.mbox, old_mbox)
        before = read(f.box)
        result = f.run_mail(MAIL_FAULT=point)
        self.assertEqual(result.returncode, -9, "%s: %s" % (point, result.stderr))
        journal = os.path.exists(f.journal())
        # A delivery after the crash (the dead program's fcntl lock is gone;
        # this deliverer does not wait for the dot file).
        late = make_message("late-" + point)
        with open(f.box, "ab") as out:
            fcntl.lockf(out, fcntl.LOCK_EX)
            out.write(b"\n" if not before.endswith(b"\n\n") else b"")
            out.write(late.as_bytes(unixfrom=True).replace(b"\nFrom the", b"\n>From the") + b"\n")
        f.expected[late["Message-ID"]] = stored_body(late)
        # The dead program's dot files name a process that no longer runs:
        # the next mail takes them as stale.
        result = f.run_mail("exit\n")
        self.assertEqual(result.returncode, 0, result.stderr)
        finished = b"Finished the interrupted rewrite" in result.stdout
        self.assertEqual(finished, journal, "%s: %s" % (point, result.stdout))
        self.assertFalse(os.path.exists(f.journal()))
        f.assert_every_message_once(self)
        f.run_mail()
        f.assert_every_message_once(self)

    def test_kill_with_mbox(self):
        for point in KILL_POINTS:
            with self.subTest(point=point):
                self.killed_at(point, [make_message("m%d" % i, read=i < 6) for i in range(10)],
                               [make_message("old%d" % i, read=True) for i in range(2)])

    def test_kill_while_the_mailbox_grows(self):
        # Every message new: each gains a Status line, so the mailbox grows
        # and room is reserved before the copy-back.
        for point in KILL_POINTS:
            if point == "copy-back":
                continue   # only one file is rewritten
            with self.subTest(point=point):
                self.killed_at(point, [make_message("n%d" % i, extra_lines=3000) for i in range(8)], [])


class PythonsLock(unittest.TestCase):
    def test_quit_waits_for_pythons_lock(self):
        f = Fixture(self)
        f.add(f.box, [make_message("m", read=True)])
        before = read(f.box)
        box = mailbox.mbox(f.box)
        box.lock()
        try:
            result = f.run_mail("quit\nexit\n", MAIL_LOCK_WAIT="200")
        finally:
            box.unlock()
            box.close()
        self.assertIn(b"is locked by another program; try again later", result.stdout)
        self.assertEqual(read(f.box), before)
        self.assertFalse(os.path.exists(f.mbox))


class StaleLocks(unittest.TestCase):
    def test_old_empty_lock_is_stale(self):
        f = Fixture(self)
        f.add(f.box, [make_message("m")])
        with open(f.box + ".lock", "w"):
            pass
        old = time.time() - 600
        os.utime(f.box + ".lock", (old, old))
        result = f.run_mail()
        self.assertIn(b"Held 1 message", result.stdout)
        self.assertFalse(os.path.exists(f.box + ".lock"))


class ForeignJournal(unittest.TestCase):
    def plant(self, f, text, mode=0o600):
        os.makedirs(os.path.dirname(f.journal()), mode=0o700, exist_ok=True)
        with open(f.journal(), "w") as out:
            out.write(text)
        os.chmod(f.journal(), mode)

    def test_journals_that_are_not_ours_are_set_aside(self):
        """Never followed, never in the way of a later quit."""
        f = Fixture(self)
        f.add(f.box, [make_message("m")])
        victim = os.path.join(f.dir, "victim")
        with open(victim, "w") as out:
            out.write("keep me\n")
        status = os.stat(victim)
        naming_another = "MAIL-REWRITE 2 E\n1\n0 6 6 %d %d %d\n%s\nowned!" % (status.st_dev, status.st_ino,
                                                                              len(victim), victim)
        # Where a journal used to be kept, beside the mailbox: never read.
        with open(f.box + ".rewrite", "w") as out:
            out.write(naming_another)
        for name, text, mode in (("names another file", naming_another, 0o600),
                                 ("others may write it", naming_another.replace(victim, f.box), 0o622),
                                 ("not a journal", "garbage\n", 0o600)):
            with self.subTest(journal=name):
                self.plant(f, text, mode)
                result = f.run_mail("quit\n")
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                self.assertIn(b"is no rewrite journal of mail for \"%s\"; it is set aside as \"%s.ignored\""
                              % (f.box.encode(), f.journal().encode()), result.stdout)
                self.assertIn(b"Held 1 message", result.stdout)
                self.assertEqual(read(victim), b"keep me\n")
                self.assertFalse(os.path.exists(f.journal()))
                f.assert_every_message_once(self)


class TerminatedQuit(unittest.TestCase):
    def test_ending_signals_wait_for_the_copy_back(self):
        """A signal during the copy-back takes effect once the files are
        consistent: the rewrite finishes, then the program ends."""
        f = Fixture(self)
        f.add(f.box, [make_message("t%d" % i, read=i < 2) for i in range(5)])
        result = f.run_mail(MAIL_FAULT="copy-back-last:term")
        self.assertEqual(result.returncode, -15, result.stdout + result.stderr)
        self.assertFalse(os.path.exists(f.journal()))
        self.assertEqual([n for n in os.listdir(f.dir) if n.startswith("mail")], [])
        self.assertEqual(len(contents(f.mbox)), 2)
        result = f.run_mail("exit\n")
        self.assertNotIn(b"Finished the interrupted rewrite", result.stdout)
        f.assert_every_message_once(self)


class FullDisk(unittest.TestCase):
    def test_injected_write_errors(self):
        for point in ("journal:fail", "reserve:fail"):
            with self.subTest(point=point):
                f = Fixture(self)
                f.add(f.box, [make_message("m%d" % i, read=i < 3) for i in range(6)])
                f.add(f.mbox, [make_message("old", read=True)])
                box_before = read(f.box)
                mbox_before = read(f.mbox)
                result = f.run_mail(MAIL_FAULT=point)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(b"no space left on device", result.stderr)
                self.assertEqual(read(f.box), box_before)
                self.assertEqual(read(f.mbox), mbox_before)
                self.assertFalse(os.path.exists(f.journal()))
                self.assertNotIn(b"Saved", result.stdout)

    def test_small_file_system(self):
        """A real full disk, when this machine lets the test mount one."""
        f = Fixture(self)
        if os.geteuid() != 0 or shutil.which("mount") is None:
            self.skipTest("needs root to mount a small file system")
        f.add(f.box, [make_message("big%d" % i, extra_lines=600) for i in range(60)])
        journals = os.path.dirname(f.journal())
        os.mkdir(journals, 0o700)
        if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", journals],
                          capture_output=True).returncode != 0:
            self.skipTest("cannot mount a tmpfs here")
        self.addCleanup(subprocess.run, ["umount", "-l", journals], capture_output=True)
        # The journal (the mailbox's 190 KB) does not fit where journals go.
        before = read(f.box)
        result = f.run_mail()
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertIn(b"no space left on device", result.stderr)
        self.assertEqual(read(f.box), before)
        f.assert_every_message_once(self)


class SignalledAppends(unittest.TestCase):
    """An ending signal during an append (here save; delivery takes the same
    path) never leaves half a message: the append finishes or is cut back
    before the program ends."""
    ROUNDS = 8

    def whole_messages_only(self, path, bodies):
        for ident, body in contents(path):
            self.assertTrue(body in bodies, "half a message (%s) in %s" % (ident, path))

    def test_signals_during_save(self):
        f = Fixture(self)
        messages = [make_message("big%d" % i, extra_lines=60000) for i in range(3)]
        f.add(f.box, messages)
        bodies = [stored_body(m) for m in messages]
        out = os.path.join(f.dir, "out")
        for round in range(self.ROUNDS):
            mail = subprocess.Popen([MAIL, "-N"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL, env=f.env(), cwd=f.dir)
            mail.stdin.write(b"save * out\nsave * out\nexit\n")
            mail.stdin.flush()
            time.sleep(random.random() * 0.06)
            mail.send_signal(random.choice((signal.SIGTERM, signal.SIGHUP)))
            mail.stdin.close()
            mail.wait(timeout=60)
            if os.path.exists(out):
                self.whole_messages_only(out, bodies)


class SignalledLetter(unittest.TestCase):
    def test_termination_while_composing_saves_the_letter(self):
        f = Fixture(self)
        mail = subprocess.Popen([MAIL, "-s", "draft", "joe"], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, env=f.env(), cwd=f.dir)
        text = b"line one\nline two\n"
        mail.stdin.write(text + b"~p\n")
        mail.stdin.flush()
        dead = os.path.join(f.dir, "dead.letter")

        def letter_read():   # ~p writes the letter so far out to its scratch file
            names = [os.path.join(f.dir, n) for n in os.listdir(f.dir) if n.startswith("mail")]
            return any(os.path.getsize(n) == len(text) for n in names if os.path.isfile(n))

        for _ in range(1000):
            if letter_read():
                break
            time.sleep(0.01)
        mail.send_signal(signal.SIGTERM)
        self.assertEqual(mail.wait(timeout=60), -signal.SIGTERM)
        mail.stdin.close()
        self.assertEqual(read(dead), text)
        self.assertEqual(os.stat(dead).st_mode & 0o777, 0o600)
        self.assertFalse(os.path.exists(f.box))


class ReadingOnly(unittest.TestCase):
    def test_reading_writes_nothing(self):
        """-f never rewrites, so it makes no lock file and finishes no journal:
        the folder's directory is not touched at all."""
        f = Fixture(self)
        folders = os.path.join(f.dir, "folders")
        os.mkdir(folders)
        folder = os.path.join(folders, "saved")
        f.add(folder, [make_message("f%d" % i, read=i == 0) for i in range(3)])
        os.chmod(folder, 0o444)
        old = time.time() - 3600
        os.utime(folders, (old, old))
        before = os.stat(folders).st_mtime_ns
        result = f.run_mail("print 2\nquit\n", args=["-N", "-f", folder])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(b"body of f1", result.stdout)
        self.assertEqual(os.listdir(folders), ["saved"])
        self.assertEqual(os.stat(folders).st_mtime_ns, before, "a file was made and removed beside the folder")


class LargeMailboxes(unittest.TestCase):
    def test_thousand_messages(self):
        f = Fixture(self)
        f.add(f.box, [make_message("k%d" % i, read=i % 2 == 1) for i in range(1000)])
        os.chmod(f.box, 0o640)
        inode = os.stat(f.box).st_ino
        result = f.run_mail()
        # Rewritten in place: the same file, with its mode.
        self.assertEqual(os.stat(f.box).st_ino, inode)
        self.assertEqual(os.stat(f.box).st_mode & 0o777, 0o640)
        self.assertEqual(os.stat(f.mbox).st_mode & 0o777, 0o600)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Saved 500 messages", result.stdout)
        self.assertIn(b"Held 500 messages", result.stdout)
        self.assertEqual([i for i, _ in contents(f.box)], ["<k%d@test>" % i for i in range(0, 1000, 2)])
        self.assertEqual([i for i, _ in contents(f.mbox)], ["<k%d@test>" % i for i in range(1, 1000, 2)])
        f.assert_every_message_once(self)

    def test_long_message_round_trips(self):
        f = Fixture(self)
        m = make_message("long", extra_lines=70000)
        m.set_flags("O")
        f.add(f.box, [m])
        before = read(f.box)
        result = f.run_mail()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(read(f.box), before)


if __name__ == "__main__":
    MAIL = os.path.abspath(sys.argv.pop(1))
    unittest.main()
