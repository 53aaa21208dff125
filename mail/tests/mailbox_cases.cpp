// Loading and quitting mailboxes: the fate of each message, MBOX before or
// after its old messages, the lines before the first message, CRLF files,
// long lines, mail that arrives meanwhile, a mailbox another program
// rewrote, and a mailbox another program holds locked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "mail/tests/mail_fixture.h"

namespace {

using namespace mail_test;

const std::string kOldMbox = "From old Sun Dec 20 09:00:00 2026\nStatus: RO\n\nold one\n\n";

// Quits joe's mailbox with `commands` (then the end of input) and checks the
// mailbox and MBOX afterwards ("" for MBOX: it must not exist).
harness::ProgramCase quitting(std::string name, std::string mailbox, std::string commands, std::string output,
                              std::string box_after, std::string mbox_after) {
    harness::ProgramCase c = reading(std::move(name), std::move(commands), std::move(mailbox));
    c.args = {"-N"};
    c.env.insert(c.env.end(), {"quiet=", "prompt=", "SHELL=/bin/sh"});
    c.expected_stdout = std::move(output);
    c.expected_files = {file(kBox, std::move(box_after))};
    if (mbox_after.empty())
        c.absent_files = {"mbox"};
    else
        c.expected_files.push_back(file("mbox", std::move(mbox_after)));
    return c;
}

harness::ProgramCase with(harness::ProgramCase c, std::string setting) {
    c.env.push_back(std::move(setting));
    return c;
}

harness::ProgramCase with_file(harness::ProgramCase c, std::string path, std::string content) {
    c.files.push_back(file(std::move(path), std::move(content)));
    return c;
}

std::string saved(int n) {
    return "Saved " + std::to_string(n) + " message" + (n == 1 ? "" : "s") + " in \"{DIR}/mbox\"\n";
}
std::string held(int n) {
    return "Held " + std::to_string(n) + " message" + (n == 1 ? "" : "s") + " in \"" + kBoxPath + "\"\n";
}

const std::string kThree = kNew + kUnread + kRead;
const std::string kNoSeparator = "From dave Mon Dec 21 13:00:00 2026\nSubject: no body\n";

const harness::ProgramCase fate_cases[] = {
    quitting("read to MBOX, new and unread stay", kThree, "quit\n", saved(1) + held(2), kNewHeld + kUnread, kRead),
    with(quitting("hold keeps every message", kThree, "", held(3), kNewHeld + kUnread + kRead, ""), "hold="),
    with_file(quitting("moved messages go before old MBOX", kThree, "", saved(1) + held(2), kNewHeld + kUnread,
                       kRead + kOldMbox),
              "mbox", kOldMbox),
    with(with_file(quitting("append puts them after", kThree, "", saved(1) + held(2), kNewHeld + kUnread,
                            kOldMbox + kRead),
                   "mbox", kOldMbox),
         "append="),
    // The emptied mailbox stays as an empty file: removing it could lose
    // mail that a program which opened it before us is about to append.
    quitting("every message read", kRead + kRead, "", saved(2), "", kRead + kRead),
    quitting("exit changes nothing", kThree, "exit\n", "", kThree, ""),
    quitting("lines before the first message are kept", "junk line\n\n" + kNew, "", held(1),
             "junk line\n\n" + kNewHeld, ""),
    quitting("a message without separator gets no status", kNew + kNoSeparator, "", held(2),
             kNewHeld + kNoSeparator, ""),
    quitting("CRLF lines", "From x Mon Dec 21 10:00:00 2026\r\nSubject: crlf\r\n\r\nbody\r\n", "", held(1),
             "From x Mon Dec 21 10:00:00 2026\r\nSubject: crlf\r\nStatus: O\r\n\r\nbody\r\n", ""),
    quitting("a long line's tail never starts a message",
             kNew + std::string(4095, 'x') + "From evil Mon Dec 21 10:00:00 2026\n", "", held(1),
             kNewHeld + std::string(4095, 'x') + "From evil Mon Dec 21 10:00:00 2026\n", ""),
};

TEST(MailMailbox, FateOfMessages) {
    harness::expect_cases(fate_cases);
    // -f alone reads MBOX, and never rewrites it.
    harness::ProgramCase c = with(quitting("-f changes nothing", kThree, "quit\n", "", kThree, ""),
                                  "MBOX={DIR}/root/usr/mail/joe");
    c.args = {"-N", "-f"};
    harness::expect_case(c);
}

const harness::ProgramCase summary_cases[] = {
    [] {
        harness::ProgramCase c = reading("status kinds and counts", "exit\n",
                                         kNew + kUnread + kRead + kNoSeparator + "From eve x\nStatus: O\n\n");
        c.args = {"-N"};
        c.expected_stdout = banner("5 messages 1 new 2 unread") + "? ";
        return c;
    }(),
    [] {
        // Python's mailbox module writes ">From " in bodies.
        harness::ProgramCase c = reading("escaped From lines stay in the body", "exit\n",
                                         "From a@b Mon Dec 21 10:00:00 2026\n\n>From here\nFrom: x\n");
        c.args = {"-N"};
        c.expected_stdout = banner("1 message 1 new") + "? ";
        return c;
    }(),
};

TEST(MailMailbox, Summary) { harness::expect_cases(summary_cases); }

const std::string kExtra = "From zed Mon Dec 21 14:00:00 2026\n\nlate\n";

const std::string rewritten =
    "\"" + kBoxPath + "\" was rewritten by another program; it and MBOX are left as they are\n";

harness::ProgramCase failing(harness::ProgramCase c, int status = 1) {
    c.expected_status = status;
    return c;
}

const harness::ProgramCase concurrent_cases[] = {
    with_file(quitting("mail that arrived meanwhile is kept", kThree, "!cat extra >> " + kBox + "\nquit\n",
                       saved(1) + "New mail has arrived\n" + held(3), kNewHeld + kUnread + kExtra, kRead),
              "extra", kExtra),
    // Same size, other bytes: another program rewrote the mailbox.  The
    // quit fails (the user may try again or leave with exit), and so does
    // the one at the end of input, which makes the status 1.
    failing(with_file(quitting("a rewritten mailbox is left alone", kThree, "!cp other " + kBox + "\nquit\n",
                               rewritten + rewritten, kNew + kUnread + std::string(kRead.size(), '='), ""),
                      "other", kNew + kUnread + std::string(kRead.size(), '='))),
    failing(quitting("a shortened mailbox is left alone", kThree, "!: > " + kBox + "\nquit\nexit\n", rewritten, "",
                     ""),
            0),
};

TEST(MailMailbox, OtherPrograms) { harness::expect_cases(concurrent_cases); }

// MBOX that is the mailbox under another name (a symbolic or a hard link):
// the read message is not moved into the file being rewritten; it stays.
TEST(MailMailbox, MboxThatIsTheMailbox) {
    for (std::string link : {"ln -s", "ln"}) {
        harness::ProgramCase c = with(quitting("MBOX " + link + " to the mailbox", kThree,
                                               "!" + link + " {DIR}/" + kBox + " {DIR}/link\nquit\n",
                                               "MBOX \"{DIR}/link\" is the mailbox itself; its messages are held in \"" +
                                                   kBoxPath + "\"\n" + held(3),
                                               kNewHeld + kUnread + kRead, ""),
                                      "MBOX={DIR}/link");
        harness::expect_case(c);
    }
}

// A lock held by another program: the quit gives up at the lock deadline
// (shortened here) and leaves everything; exit then leaves.
TEST(MailMailbox, LockHeldElsewhere) {
    harness::ProgramCase c = quitting("locked", kThree, "quit\nexit\n",
                                      "\"" + kBoxPath + "\" is locked by another program; try again later\n", kThree,
                                      "");
    c.files.push_back(file(kBox + ".lock", ""));
    c.env.push_back("MAIL_LOCK_WAIT=100");
    harness::expect_case(c);
}

// The program that is installed has no fault points: MAIL_FAULT changes
// nothing there (the tests run the test build, where it kills the quit).
TEST(MailMailbox, InstalledProgramHasNoFaultPoints) {
    harness::ProgramCase c =
        quitting("MAIL_FAULT is inert", kThree, "quit\n", saved(1) + held(2), kNewHeld + kUnread, kRead);
    c.env.push_back("MAIL_FAULT=journal");
    ::setenv("SUITE_BIN_DIR", harness::bin_dir().c_str(), 1);   // build/bin, not the test build
    harness::expect_case(c);
    ::unsetenv("SUITE_BIN_DIR");
}

} // namespace
