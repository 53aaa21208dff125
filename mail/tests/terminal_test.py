#!/usr/bin/env python3
"""mail in a real terminal (tmux): the prompt, Ctrl-C at the prompt and
during a long listing, the ignore variable's '@', and end of file.

Usage: terminal_test.py <path of build/bin/mail>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

MAIL = None
MAILBOX = ("From alice Mon Dec 21 10:00:00 2026\nSubject: lunch\n\nbody one\n\n"
           "From bob Mon Dec 21 11:00:00 2026\nStatus: O\nSubject: minutes\n\nbody two\n\n")


class Terminal:
    def __init__(self, test, rc=""):
        self.dir = tempfile.mkdtemp(prefix="mail-tmux-")
        test.addCleanup(shutil.rmtree, self.dir, True)
        spool = os.path.join(self.dir, "root", "usr", "mail")
        os.makedirs(spool)
        with open(os.path.join(spool, "joe"), "w") as f:
            f.write(MAILBOX)
        with open(os.path.join(self.dir, "mail.rc"), "w") as f:
            f.write(rc)
        self.socket = "mail-test-%d-%s" % (os.getpid(), os.path.basename(self.dir))
        env = "env -i PATH=/usr/bin:/bin TERM=xterm HOME=%s TMPDIR=%s ROOTDIR=%s/root LOGNAME=joe" % (
            self.dir, self.dir, self.dir)
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env += " %s=%s" % (name, os.environ[name])
        command = "%s %s; echo mail-ended-$?; sleep 30" % (env, MAIL)
        self.tmux("start-server", ";", "set-option", "-g", "history-limit", "200000", ";",
                  "new-session", "-d", "-x", "100", "-y", "30", command)
        test.addCleanup(self.tmux, "kill-server")

    def tmux(self, *args):
        return subprocess.run(["tmux", "-L", self.socket] + list(args), capture_output=True, text=True,
                              timeout=20).stdout

    def screen(self):
        return self.tmux("capture-pane", "-p")

    def history(self):
        return self.tmux("capture-pane", "-p", "-S", "-")

    def keys(self, *keys):
        self.tmux("send-keys", *keys)

    def command(self, line, shows):
        """Types a command line and waits for what it shows."""
        self.keys(line, "Enter")
        self.wait_for(shows)

    def leave(self):
        self.command("xit", "mail-ended-0")

    def wait_for(self, text, seconds=15, after=0):
        """Waits until `text` shows on the screen `after` times over."""
        deadline = time.time() + seconds
        while time.time() < deadline:
            if self.screen().count(text) > after:
                return self.screen()
            time.sleep(0.05)
        raise AssertionError("%r did not appear; the screen shows:\n%s" % (text, self.screen()))


class TerminalSessions(unittest.TestCase):
    def test_prompt_and_commands(self):
        t = Terminal(self)
        t.wait_for("? ")
        t.command("echo typed here", "\ntyped here")
        t.leave()

    def test_interrupt_at_the_prompt(self):
        t = Terminal(self)
        t.wait_for("? ")
        t.keys("echo never", "C-c")
        screen = t.wait_for("Interrupt")
        self.assertNotIn("never\n", screen.replace("echo never", ""))
        t.keys("C-c")   # the handler stays in place for the next one
        t.wait_for("Interrupt", after=1)
        t.command("echo after", "\nafter")
        t.leave()

    def test_interrupt_during_a_long_listing(self):
        aliases = "".join("alias a%d %s\n" % (i, " ".join("member%d" % j for j in range(8)))
                          for i in range(60000))
        t = Terminal(self, aliases)
        t.wait_for("? ", seconds=60)
        t.keys("alias", "Enter")
        t.wait_for("member7")
        t.keys("C-c")
        t.wait_for("Interrupt")
        listed = sum(1 for line in t.history().splitlines() if line.startswith("a"))
        self.assertLess(listed, 60000, "the listing ran to its end")
        t.command("echo back at the prompt", "\nback at the prompt")
        t.leave()

    def test_interrupt_stops_an_endless_command_file(self):
        t = Terminal(self)
        t.wait_for("? ")
        t.keys("source /dev/zero", "Enter")
        time.sleep(0.3)
        t.keys("C-c")
        t.wait_for("Interrupt")
        t.command("echo free again", "\nfree again")
        t.leave()

    def test_ignore_shows_at_signs(self):
        t = Terminal(self, "set ignore\n")
        t.wait_for("? ")
        t.keys("C-c")
        t.wait_for("@")
        self.assertNotIn("Interrupt", t.screen())
        t.command("echo still", "\nstill")
        t.leave()

    def test_end_of_file_quits(self):
        t = Terminal(self)
        t.wait_for("? ")
        t.keys("C-d")
        t.wait_for("Held 2 messages")
        t.wait_for("mail-ended-0")


if __name__ == "__main__":
    MAIL = sys.argv.pop(1)
    if shutil.which("tmux") is None:
        print("tmux is not installed: skipped")
        sys.exit(0)
    unittest.main()
