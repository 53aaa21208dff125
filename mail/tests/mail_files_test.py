#!/usr/bin/env python3
"""What mail reads as mail files and command files: only regular files (a
device, a pipe or a directory gets a clear error and no lock file); a line of
hundreds of megabytes read, shown, copied and written back in bounded memory;
a load cut short by a real Ctrl-C, then q, loses and doubles nothing.
Python's mailbox module reads back every file mail wrote.

Usage: mail_files_test.py <path of build/bin/mail>
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import no_loss_test  # noqa: E402  (its fixture and its reading of mailbox files)
from no_loss_test import contents  # noqa: E402

MAIL = None


def message_text(n, body):
    return "From u%d Sat Jan  2 21:14:00 2027\nSubject: note %d\nMessage-ID: <%d@test>\n\n%s\n" % (n, n, n, body)


def sanitized(program):
    """The address sanitizer reserves terabytes of address space: no limit on it can hold."""
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Fixture(no_loss_test.Fixture):
    """The spool layout of the no-loss tests, with commands on mail's command line."""

    def path(self, name):
        return os.path.join(self.dir, name)

    def env(self, **extra):
        return super().env(**dict({"prompt": ""}, **extra))

    def write(self, path, texts):
        with open(path, "w") as f:
            f.write("".join(texts))

    def run_mail(self, args, commands, **extra):
        return subprocess.run([MAIL, "-N"] + args, input=commands.encode(), capture_output=True,
                              env=self.env(**extra), timeout=60)


class NotMailFiles(unittest.TestCase):
    """Each case: the command line, the commands, the environment, the
    expected status and the message; none may hang, grow or leave a lock."""

    def test_refused_with_a_clear_error(self):
        f = Fixture(self)
        f.write(f.box, [message_text(1, "one")])
        fifo, directory = f.path("fifo"), f.path("folder")
        os.mkfifo(fifo)
        os.mkdir(directory)
        device = "a device or a pipe, not a"
        cases = [
            (["-f", "/dev/zero"], "", {}, 1, '"/dev/zero" is %s mail file' % device),
            (["-f", fifo], "", {}, 1, '"%s" is %s mail file' % (fifo, device)),
            (["-f", directory], "", {}, 1, '"%s" is a directory, not a mail file' % directory),
            ([], "exit\n", {"MAILRC": "/dev/zero"}, 0, '"/dev/zero" is %s command file' % device),
            ([], "exit\n", {"MAILRC": fifo}, 0, '"%s" is %s command file' % (fifo, device)),
            ([], "source %s\nexit\n" % directory, {}, 0, '"%s" is a directory, not a command file' % directory),
            ([], "folder %s\nexit\n" % fifo, {}, 0, '"%s" is %s mail file' % (fifo, device)),
            ([], "folder /dev/zero\n=\nexit\n", {}, 0, '"/dev/zero" is %s mail file\n1\n' % device),
        ]
        for args, commands, env, status, message in cases:
            with self.subTest(args=args, commands=commands, env=env):
                result = f.run_mail(args, commands, **env)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertIn(message.encode(), result.stdout)
                self.assertEqual(result.stderr, b"")
                for path in (fifo, directory, "/dev/zero"):
                    self.assertFalse(os.path.exists(path + ".lock"), path)

    def test_mbox_that_is_no_file_keeps_the_messages(self):
        f = Fixture(self)
        f.write(f.box, [message_text(1, "one"), message_text(2, "two")])
        os.mkfifo(f.mbox)
        result = f.run_mail([], "p 1\nq\n", MBOX=f.mbox)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b'is a device or a pipe, not a mail file\nHeld 2 messages', result.stdout)
        self.assertEqual([i for i, _ in contents(f.box)], ["<1@test>", "<2@test>"])


class LongLine(unittest.TestCase):
    def test_lines_of_128_mb_in_bounded_memory(self):
        if sanitized(MAIL):
            self.skipTest("skipped: needs a build without the address sanitizer")
        f = Fixture(self)
        size = 128 << 20
        with open(f.box, "wb") as box:
            box.write(b"From u1 Sat Jan  2 21:14:00 2027\nSubject: long\nX-Long: ")
            block = b"y" * (1 << 20)
            for _ in range(size >> 20):
                box.write(block)
            box.write(b"\n\n" + b"z" * size + b"\n\n")
            box.write(message_text(2, "two").encode())
        shown = f.path("shown")
        limit = 48 << 20

        def limited():
            resource.setrlimit(resource.RLIMIT_AS, (limit, limit))

        # p 1 shows it (read: it moves to MBOX at quit), copy 1 copies it,
        # and quit rewrites both files.
        with open(shown, "wb") as out:
            result = subprocess.run([MAIL, "-N"], input=("p 1\ncopy 1 %s\nq\n" % f.path("copied")).encode(), stdout=out,
                                    stderr=subprocess.PIPE, env=f.env(), timeout=120, preexec_fn=limited)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertGreater(os.path.getsize(shown), 2 * size)
        message_size = 2 * size + len("From u1 Sat Jan  2 21:14:00 2027\nSubject: long\nX-Long: \n\n\n\n")
        self.assertEqual(os.path.getsize(f.path("copied")), message_size)
        self.assertEqual([i for i, _ in contents(f.box)], ["<2@test>"])
        self.assertEqual(os.path.getsize(f.mbox), message_size + len("Status: RO\n"))
        start = b"From u1 Sat Jan  2 21:14:00 2027\nSubject: long\nX-Long: yyyy"
        with open(f.mbox, "rb") as moved:
            self.assertEqual(moved.read(len(start)), start)


class InterruptedLoad(unittest.TestCase):
    def folder(self, f, count, body):
        path = f.path("folder")
        f.write(path, [message_text(n, body(n)) for n in range(count)])
        return path, contents(path)

    def test_interrupt_at_a_fixed_moment_abandons_the_load(self):
        f = Fixture(self)
        f.write(f.box, [message_text(1, "one")])
        path, before = self.folder(f, 3, lambda n: "body of %d" % n)
        # The interrupt comes as the second message begins, so the load is cut
        # inside a message.
        result = f.run_mail([], "folder %s\nq\n" % path, MAIL_FAULT="load-second-message:int")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"Interrupt\n", result.stdout)
        self.assertEqual(contents(path), before)

    def test_real_interrupts_while_a_large_folder_loads(self):
        f = Fixture(self)
        # Lines of 2 MB, so that interrupts come inside lines too.
        path, before = self.folder(f, 20, lambda n: "%d " % n + "x" * (2 << 20))
        pristine = f.path("pristine")
        shutil.copyfile(path, pristine)
        for round_number in range(8):
            shutil.copyfile(pristine, path)
            f.write(f.box, [message_text(1, "one")])
            child = subprocess.Popen([MAIL, "-N"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, env=f.env(prompt="ready\n"))
            # Its first prompt: the interrupt handler is in place.
            self.assertEqual(child.stdout.readline(), b"ready\n")
            child.stdin.write(("folder %s\n" % path).encode())
            child.stdin.flush()
            time.sleep(round_number * 0.004)
            child.send_signal(signal.SIGINT)
            time.sleep(0.05)
            out, err = child.communicate(b"q\n", timeout=60)
            self.assertEqual(child.returncode, 0, err)
            # Loaded whole and written back with its "Status: " lines, or
            # abandoned and left as it was: every message once, whole.
            self.assertEqual(contents(path), before, "round %d: %s" % (round_number, out[-300:]))


if __name__ == "__main__":
    MAIL = sys.argv.pop(1)
    unittest.main()
