#!/usr/bin/env python3
"""Every file mail appends a message to keeps its messages apart: a file
whose last message ends without a newline (mail writes such files itself)
gets the newline before the next "From " line.  Python's mailbox module
reads back every file: the number of messages and every body.

Usage: appends_test.py <path of build/bin/mail>
"""
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

MAIL = None

FIRST = "From alice Mon Dec 21 10:00:00 2026\nSubject: one\n\nbody one\n\n"
# The last message of a file, without its final newline.
UNENDED = "From bob Mon Dec 21 11:00:00 2026\nSubject: two\n\nbody two"
UNENDED_READ = "From bob Mon Dec 21 11:00:00 2026\nStatus: RO\nSubject: two\n\nbody two"
OTHER = "From carol Mon Dec 21 12:00:00 2026\nSubject: three\n\nbody three"


def messages(path):
    """(subject, body without its final newlines) of every message in a file."""
    if not os.path.exists(path):
        return []
    box = mailbox.mbox(path, create=False)
    try:
        return [(m["Subject"], m.get_payload().rstrip("\n")) for m in box]
    finally:
        box.close()


ONE = ("one", "body one")
TWO = ("two", "body two")
THREE = ("three", "body three")
NEW = ("new", "new body")

# name, files before (name -> text), commands, environment, files after (name -> messages)
CASES = [
    ("save after an unended message", {"box": FIRST + UNENDED}, "save 2 out\nsave 1 out\nx\n", {},
     {"out": [TWO, ONE]}),
    ("save into a file that ends without a newline", {"box": FIRST, "out": OTHER}, "save 1 out\nx\n", {},
     {"out": [THREE, ONE]}),
    ("copy after an unended message", {"box": FIRST + UNENDED}, "copy 2 out\ncopy 1 out\nx\n", {},
     {"out": [TWO, ONE]}),
    ("one save of an unended message and another", {"box": FIRST + UNENDED + "\n" + OTHER},
     "edit 2\nsave 2 3 out\nx\n", {"EDITOR": "truncate -s -1"}, {"out": [TWO, THREE]}),
    ("save after a write of an unended body", {"box": FIRST + UNENDED}, "write 2 out\nsave 1 out\nx\n", {},
     {"out": [ONE]}),
    ("MBOX before its old messages", {"box": FIRST + UNENDED_READ, "mbox": FIRST}, "quit\n", {},
     {"mbox": [TWO, ONE], "box": [ONE]}),
    ("MBOX after its old unended messages", {"box": FIRST + UNENDED_READ, "mbox": OTHER}, "set append\nquit\n", {},
     {"mbox": [THREE, TWO], "box": [ONE]}),
    ("held unended message and new mail", {"box": FIRST + UNENDED}, "mail joe\n~s new\nnew body\n~.\nquit\n", {},
     {"box": [ONE, TWO, NEW]}),
    # Mail that arrives while mail runs: the rest of a message that was still
    # being written, or a message glued on by a careless deliverer.
    ("a message still being written stays whole", {"box": FIRST + UNENDED[:-2]}, "!printf 'wo' >> {box}\nquit\n",
     {}, {"box": [ONE, TWO]}),
    ("new mail glued to an unended message is a message of its own", {"box": FIRST + UNENDED},
     "!printf 'From carol Mon Dec 21 12:00:00 2026\\nSubject: new\\n\\nnew body\\n' >> {box}\nquit\n", {},
     {"box": [ONE, TWO, NEW]}),
    ("held unended message read and new mail", {"box": FIRST + UNENDED},
     "print 2\nset hold\nmail joe\n~s new\nnew body\n~.\nquit\n", {}, {"box": [ONE, TWO, NEW]}),
]


class Appends(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="mail-appends-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.spool = os.path.join(self.dir, "root", "usr", "mail")
        os.makedirs(self.spool)

    def path(self, name):
        return os.path.join(self.spool, "joe") if name == "box" else os.path.join(self.dir, name)

    def run_mail(self, arguments, commands, extra):
        env = {"PATH": "/usr/bin:/bin", "HOME": self.dir, "TMPDIR": self.dir, "LOGNAME": "joe",
               "ROOTDIR": os.path.join(self.dir, "root"), "SHELL": "/bin/sh", "quiet": "", "header": ""}
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.update(extra)
        return subprocess.run([MAIL] + arguments, input=commands.encode(), capture_output=True, env=env,
                              cwd=self.dir, timeout=60)

    def test_cases(self):
        for name, before, commands, extra, after in CASES:
            with self.subTest(name):
                for file in ("box", "mbox", "out"):
                    if os.path.exists(self.path(file)):
                        os.remove(self.path(file))
                for file, text in before.items():
                    with open(self.path(file), "w") as f:
                        f.write(text)
                result = self.run_mail(["-N"], commands.replace("{box}", self.path("box")), extra)
                self.assertEqual(result.stderr, b"")
                for file, expected in after.items():
                    self.assertEqual(messages(self.path(file)), expected, file)

    def test_delivery_to_an_unended_mailbox(self):
        with open(self.path("box"), "w") as f:
            f.write(FIRST + UNENDED)
        result = self.run_mail(["-s", "new", "joe"], "new body\n", {})
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(messages(self.path("box")), [ONE, TWO, NEW])


if __name__ == "__main__":
    MAIL = sys.argv.pop(1)
    unittest.main()
