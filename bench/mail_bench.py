#!/usr/bin/env python3
"""Large mailboxes: mail against a peer reader on the same generated files.

Usage: mail_bench.py MAIL PEER [BEFORE]

Each row's mailbox is generated once; every round runs each program on a
fresh copy of it, the programs taking turns, and the best time of the rounds
(and the peak memory of that run) is reported.  "h, x" shows the header page
and leaves; "h, p 1, d 1, q" also shows and deletes the first message and
quits, rewriting the mailbox.  Every run's output is checked (the header
page, the shown message) and so is the mailbox after each quit (Python's
mailbox module on the first round, the same bytes on the later ones).
"""
import hashlib
import mailbox
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROUNDS = int(os.environ.get("ROUNDS", "3"))
HUGE_MB = int(os.environ.get("HUGE_MB", "2200"))
ROWS = os.environ.get("ROWS", "small line large huge").split()
DATE = "Sat Jan  2 21:14:00 2027"
SCRIPTS = {"h,x": b"h\nx\n", "h,p 1,d 1,q": b"h\np 1\nd 1\nq\n"}


class Message:
    def __init__(self, number, sender, subject, body):
        self.sender = sender
        self.subject = subject
        self.body = body
        self.text = f"From {sender} {DATE}\nSubject: {subject}\n\n".encode() + body

    def header_line(self, number, current):
        lines = self.text.count(b"\n")
        marker = ">" if current else " "
        return f"{marker}N{number:3d} {self.sender:<18s} {DATE[:16]} {lines:4d}/{len(self.text):<5d} {self.subject[:25]}\n"


def body_of_lines(size, tag):
    """`size` bytes of 72-character lines that never begin "From ", and the
    blank line that the next message's "From " line needs before it."""
    line = (f"{tag} " + "abcdefghijklmnopqrstuvwxyz" * 3)[:71] + "\n"
    return (line * (size // len(line) + 1)).encode()[:size - 2] + b"\n\n"


class Row:
    def __init__(self, name, label, count, body):
        self.name, self.label, self.count, self.body = name, label, count, body

    def message(self, n):
        return Message(n, f"u{n % 7}", f"note {n} of {self.count}", self.body(n))


def rows():
    large_body = body_of_lines(1 << 20, "line")
    made = {
        "small": Row("small", "100,000 small messages", 100000, lambda n: f"b{n}\n\n".encode()),
        "line": Row("line", "one message of one 200 MB line", 1,
                    lambda n: b"x" * (200 << 20) + b"\n\n"),
        "large": Row("large", "500 messages of 1 MB", 500, lambda n: large_body),
        "huge": Row("huge", f"{HUGE_MB:,} messages of 1 MB", HUGE_MB, lambda n: large_body),
    }
    return [made[name] for name in ROWS if name in made and made[name].count > 0]


def generate(row, path):
    with open(path, "wb", buffering=1 << 20) as f:
        for n in range(1, row.count + 1):
            f.write(row.message(n).text)


def expected_page(row):
    last = min(row.count, 20)
    return "".join(row.message(n).header_line(n, n == 1) for n in range(1, last + 1)).encode()


class Program:
    def __init__(self, name, command, env, box):
        self.name, self.command, self.env, self.box = name, command, env, box


def run(program, script, out_path):
    """Runs once; (seconds, peak KB).  The peak comes from /usr/bin/time, a
    small program, since a child forked from Python starts with Python's
    memory in its count."""
    peak_path = out_path + ".peak"
    with open(out_path, "wb") as out:
        start = time.perf_counter()
        child = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_path] + program.command,
                               input=script, stdout=out, stderr=subprocess.STDOUT, env=program.env)
        seconds = time.perf_counter() - start
    if child.returncode != 0:
        sys.exit(f"mail bench: {program.name} ended with status {child.returncode}; see {out_path}")
    return seconds, int(open(peak_path).read().split()[-1])


def without_line_counts(text):
    return re.sub(rb"(?m)^(.{42}) *[0-9]+/", rb"\1/", text)


def check_output(program, row, script, out_path):
    output = open(out_path, "rb").read()
    page = expected_page(row)
    if program.name == "peer":
        # The peer counts a very long line as many.
        output, page = without_line_counts(output), without_line_counts(page)
    if page not in output:
        sys.exit(f"mail bench: {program.name} did not show the expected header page ({out_path})")
    if script.startswith(b"h\np"):
        first = row.message(1)
        if first.body not in output:
            sys.exit(f"mail bench: {program.name} did not show message 1 ({out_path})")


def check_mailbox(program, row):
    """The mailbox after the quit holds messages 2 to the last, each once and whole."""
    box = mailbox.mbox(program.box, create=False)
    keys = box.keys()
    if len(keys) != row.count - 1:
        sys.exit(f"mail bench: {program.name} left {len(keys)} messages, not {row.count - 1}")
    for n, key in enumerate(keys, start=2):
        want = row.message(n)
        got = box.get_message(key)
        body = got.get_payload(decode=False).encode()
        # The module counts a blank line before the next "From " line as the separator.
        whole = body == want.body or (want.body.endswith(b"\n\n") and body + b"\n" == want.body)
        if got.get_from() != f"{want.sender} {DATE}" or got["Subject"] != want.subject or not whole:
            sys.exit(f"mail bench: {program.name} changed message {n} of {program.box}")
    box.close()


def digest(path):
    if not os.path.exists(path):
        return None
    h = hashlib.sha1()
    with open(path, "rb") as f:
        while block := f.read(1 << 20):
            h.update(block)
    return h.hexdigest()


def measure(programs, row, pristine, script, work):
    best = {p.name: None for p in programs}
    after = {}
    for round_number in range(ROUNDS):
        for p in programs:
            shutil.copyfile(pristine, p.box)
            out_path = os.path.join(work, f"{p.name}.out")
            seconds, peak = run(p, script, out_path)
            check_output(p, row, script, out_path)
            if script.endswith(b"q\n"):
                if round_number == 0:
                    if row.count > 1:
                        check_mailbox(p, row)
                    elif os.path.exists(p.box) and os.path.getsize(p.box) != 0:
                        sys.exit(f"mail bench: {p.name} kept the deleted message")
                    after[p.name] = digest(p.box)
                elif digest(p.box) != after[p.name]:
                    sys.exit(f"mail bench: {p.name} left a different mailbox in round {round_number + 1}")
            if best[p.name] is None or seconds < best[p.name][0]:
                best[p.name] = (seconds, peak)
    return best


def main():
    mail, peer = sys.argv[1], sys.argv[2]
    before = sys.argv[3] if len(sys.argv) > 3 else ""
    work = tempfile.mkdtemp(prefix="mail-bench-", dir=os.environ.get("BENCH_DIR"))
    try:
        home = os.path.join(work, "home")
        spool = os.path.join(work, "root", "usr", "mail")
        scratch = os.path.join(work, "tmp")
        for d in (home, spool, scratch):
            os.makedirs(d)
        base = {k: v for k, v in os.environ.items() if k not in ("MAILRC", "MBOX", "MAIL", "LINES", "COLUMNS")}
        base.update(HOME=home, TMPDIR=scratch, LOGNAME="bench", USER="bench")
        ours_env = dict(base, ROOTDIR=os.path.join(work, "root"))
        programs = []
        if before:
            programs.append(Program("before", [before, "-n"], dict(ours_env, LOGNAME="before"),
                                    os.path.join(spool, "before")))
        programs.append(Program("mail", [mail, "-n"], ours_env, os.path.join(spool, "bench")))
        peer_box = os.path.join(work, "peer-box")
        programs.append(Program("peer", [peer, "-n"], dict(base, MAIL=peer_box), peer_box))

        names = [p.name for p in programs]
        heading = "| mailbox | commands | " + " | ".join(
            {"before": "mail before", "mail": "mail", "peer": os.path.basename(peer)}[n] for n in names)
        heading += " | ratio | peak KB (" + ", ".join(names) + ") |"
        print(f"mail bench: best of {ROUNDS} paired runs, seconds; ratio = mail / {os.path.basename(peer)}")
        print(heading)
        print("|" + "---|" * (heading.count("|") - 1))
        for row in rows():
            pristine = os.path.join(work, "pristine")
            generate(row, pristine)
            size = os.path.getsize(pristine)
            for label, script in SCRIPTS.items():
                best = measure(programs, row, pristine, script, work)
                times = " | ".join(f"{best[n][0]:.3f}" for n in names)
                peaks = ", ".join(str(best[n][1]) for n in names)
                ratio = best["mail"][0] / best["peer"][0]
                print(f"| {row.label} ({size / 1e6:.1f} MB) | {label} | {times} | {ratio:.2f} | {peaks} |",
                      flush=True)
            os.unlink(pristine)
            for p in programs:
                if os.path.exists(p.box):
                    os.unlink(p.box)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
