// The header summary and message display: header lines and pages, z, the
// ignore list against print, Print and top, next and the empty line, the
// crt estimate and the pager, and edit/visual with scripted editors.
#include <gtest/gtest.h>

#include <string>

#include "mail/tests/display_fixture.h"

namespace {

using namespace display_test;

// Feeds command scripts to a reading mail and compares its output, and in some cases the files it
// leaves, with exact text. Small builders such as quiet, with and with_file wrap one another to
// make each case, and paging and editing add a scripted pager or editor on top. The tables are
// grouped by feature and each goes to expect_cases; the last test builds a single case by hand.
// The constant is the summary of the five-message mailbox with message 2 marked, which is the
// current one when the commands begin.
const std::string kFiveLines = kAliceLine + marked(kPathLine) + kBangLine + kCarolLine + kDaveLine;

// Pages are fixed blocks, here of 20, starting at 1, 21 and 41, and the one shown holds the
// current message. z moves the current message by a page length and stops at the ends: 40 + 20
// stops at 45, 15 - 20 stops at 1, and 35 - 20 is 15, which shows 1 to 20. With LINES=10 the block
// is 5, so message 9 shows 6 to 10.
const harness::ProgramCase header_cases[] = {
    [] {
        // Sets quiet and prompt itself, since the summary printed at start-up is what this case
        // checks.
        harness::ProgramCase c = reading("the page at start-up: states, senders, subjects", "exit\n", kFive);
        c.env.insert(c.env.end(), {"quiet=", "prompt="});
        c.expected_stdout = kFiveLines;
        return c;
    }(),
    quiet("from keeps the current message", "from 3 1\n=\n", kAliceLine + kBangLine + "2\n"),
    quiet("headers moves to its first message", "headers 4 5\n=\n",
          kAliceLine + kPathLine + kBangLine + marked(kCarolLine) + kDaveLine + "4\n"),
    quiet("the page holding 25 skips deleted ones", "delete 23\nheaders 25\n", numbered_lines(21, 40, 25, 23),
          numbered_mailbox(45)),
    quiet("z forward stops at the last message", "headers 40\nz\nz +\n",
          numbered_lines(21, 40, 40) + numbered_lines(41, 45, 45) + numbered_lines(41, 45, 45),
          numbered_mailbox(45)),
    quiet("z back from 15 goes to 1", "headers 15\nz -\n", numbered_lines(1, 20, 15) + numbered_lines(1, 20, 1),
          numbered_mailbox(45)),
    quiet("z back from 35 goes to 15", "headers 35\nz -\n", numbered_lines(21, 40, 35) + numbered_lines(1, 20, 15),
          numbered_mailbox(45)),
    quiet("z- and z+ run together", "headers 35\nz-\nz+\n",
          numbered_lines(21, 40, 35) + numbered_lines(1, 20, 15) + numbered_lines(21, 40, 35), numbered_mailbox(45)),
    quiet("z errors", "z x\nz + -\nz- -\nz-x\n",
          "\"z\" command must be followed by \"+\" or \"-\"\nExtra arguments after \"z\" command\n"
          "Extra arguments after \"z\" command\nUnknown command \"z-x\"\n"),
    with(quiet("screen 0 pages from the current message to the end", "headers 43\n", numbered_lines(43, 45, 43),
               numbered_mailbox(45)),
         "screen=0"),
    with(quiet("a negative screen counts as 0", "headers 43\nz -\n", numbered_lines(43, 45, 43) + numbered_lines(43, 45, 43),
               numbered_mailbox(45)),
         "screen=-5"),
    with(quiet("screen from LINES", "headers 9\n", numbered_lines(6, 10, 9), numbered_mailbox(12)), "LINES=10"),
    // With no current message the page is the one that would hold message 1.
    quiet("no current message", "delete *\n=\nheaders\nz\n", "0\n"),
};

TEST(MailDisplay, HeaderSummary) { harness::expect_cases(header_cases); }

// The last newline is the one print adds after the message.
const std::string kAliceShown = "Message  1:\n" + kAlice + "\n";
// Only the Received line is gone; the From line, the other fields and the separator stay.
const std::string kAliceIgnored =
    "Message  1:\nFrom alice Mon Dec 21 09:00:00 2026\nSubject: Lunch plans\nStatus: RO\n\nShall we meet at noon?\n\n";

// The newline after a message depends on the command: print, top, the empty line and a number add
// one, next does not. top 4 shows five lines: From, Subject, the separator, "one" and "two". With
// toplines=3 and Rec hidden, message 5 still shows three, as the hidden line is not counted. Four
// empty lines starting from message 2 show 3, 4 and 5 and then report the end.
const harness::ProgramCase show_cases[] = {
    quiet("print shows every line, then a newline", "print 1\n", kAliceShown),
    quiet("print of a list; type is print", "type 2 3\n",
          "Message  2:\n" + kPath + "\nMessage  3:\n" + kBang + "\n"),
    quiet("the ignore list hides fields from print", "ignore received\nprint 1\n", kAliceIgnored),
    quiet("Print and Type show them", "ignore received\nPrint 1\nType 1\n", kAliceShown + kAliceShown),
    // The entry "received" also hides the field "Rec"; letter case aside.
    quiet("an entry hides shorter field names", "ignore RECEIVED\nprint 5\n",
          "Message  5:\nFrom dave Tue Dec 22 08:00:00 2026\nSubject: last one\n\nbye\n\n"),
    quiet("a body line that looks like a field is shown", "ignore shall\nprint 1\n", kAliceShown),
    quiet("top shows toplines lines, the From line included", "top 4\n",
          "Message  4:\nFrom carol Mon Dec 21 09:30:00 2026\n"
          "Subject: A subject that runs on well past twenty-five characters\n\none\ntwo\n\n"),
    with(quiet("hidden lines do not count against top", "ignore received\ntop 5\n",
               "Message  5:\nFrom dave Tue Dec 22 08:00:00 2026\nSubject: last one\n\n\n"),
         "toplines=3"),
    quiet("next shows the current message again", "next\nnext\n", "Message  2:\n" + kPath + "Message  2:\n" + kPath),
    quiet("next shows only the first of its list", "next 4 5\n=\n", "Message  4:\n" + kCarol + "4\n"),
    quiet("the empty line advances; At EOF at the end", "\n\n\n\n",
          "Message  3:\n" + kBang + "\nMessage  4:\n" + kCarol + "\nMessage  5:\n" + kDave + "\nAt EOF\n"),
    quiet("a number line shows that message", "3\n=\n", "Message  3:\n" + kBang + "\n3\n"),
    quiet("showing makes a message read", "print 2\nfrom 2\n", "Message  2:\n" + kPath + "\n" + as_read(kPathLine)),
};

TEST(MailDisplay, Show) { harness::expect_cases(show_cases); }

// A pager that records what it was given.
const char kRecordingPager[] = "#!/bin/sh\ncat > paged\n";

// Returns the text up to and including its newline number count, or nothing for a count of 0. The
// text must have that many lines: a failed find gives npos, and adding 1 wraps to 0, which
// restarts the search at the beginning.
std::string first_lines(const std::string &text, int count) {
    std::size_t end = 0;
    while (count-- > 0)
        end = text.find('\n', end) + 1;
    return text.substr(0, end);
}

// A message of exactly the given number of lines, which the pager estimates depend on. The count
// must be at least 3.
std::string lines_message(int lines) {
    std::string m = "From eve Mon Dec 21 11:00:00 2026\nSubject: lines\n\n";
    for (int n = 4; n <= lines; ++n)
        m += "line " + std::to_string(n) + "\n";
    return m;
}

// A case with crt=10 and the recording pager. output is what must reach standard output and paged
// what the pager must receive; an empty paged means the pager must not run at all.
harness::ProgramCase paging(std::string name, std::string commands, std::string output, std::string mailbox,
                            std::string paged) {
    // Mode 0755 is needed because mail has to execute the script.
    harness::ProgramCase c = with_file(with(with(quiet(std::move(name), std::move(commands), std::move(output),
                                                       std::move(mailbox)),
                                                 "crt=10"),
                                            "PAGER={DIR}/pager"),
                                       "pager", kRecordingPager, 0755);
    // The pager creates its file even for empty input, so a missing file proves it was not
    // started.
    if (paged.empty())
        c.absent_files.push_back("paged");
    else
        c.expected_files.push_back(file("paged", std::move(paged)));
    return c;
}

// For print the estimate is -1 plus, for each message, its lines and 2: ten lines give 11 and are
// paged, two messages of five give -1 + 7 + 7 = 13. next 1 2 counts just the first, -1 + 7 = 6,
// although the second has 30 lines. The last two cases set crt=2 so that a pager is surely wanted,
// and the text must still appear when it cannot be started.
const harness::ProgramCase pager_cases[] = {
    // Estimate: -1 + 9 + 2 = 10, not above crt.
    paging("a 9-line message goes to standard output", "print 1\n", "Message  1:\n" + lines_message(9) + "\n",
           lines_message(9), ""),
    paging("a 10-line message goes through the pager", "print 1\n", "", lines_message(10),
           "Message  1:\n" + lines_message(10) + "\n"),
    paging("the estimate adds up every message", "print 1 2\n", "", lines_message(5) + lines_message(5),
           "Message  1:\n" + lines_message(5) + "\nMessage  2:\n" + lines_message(5) + "\n"),
    // top: -1 + (5 + 1) = 5 for one message, 11 for two.
    paging("top counts the limit, not the message", "top 1\n",
           "Message  1:\n" + first_lines(lines_message(30), 5) + "\n", lines_message(30), ""),
    paging("top of two messages pages", "top 1 2\n", "", lines_message(30) + lines_message(30),
           "Message  1:\n" + first_lines(lines_message(30), 5) + "\nMessage  2:\n" + first_lines(lines_message(30), 5) +
               "\n"),
    // next estimates only the message it shows.
    paging("next estimates its first message", "next 1 2\n", "Message  1:\n" + lines_message(5),
           lines_message(5) + lines_message(30), ""),
    with(with(quiet("a pager that does not exist: standard output", "print 1\n",
                    "Message  1:\n" + lines_message(12) + "\n", lines_message(12)),
              "crt=2"),
         "PAGER=no-such-pager here"),
    with(with(quiet("the default pager pg, when missing: standard output", "print 1\n",
                    "Message  1:\n" + lines_message(12) + "\n", lines_message(12)),
              "crt=2"),
         "PATH=/nonexistent"),
};

TEST(MailDisplay, Pager) { harness::expect_cases(pager_cases); }

// Scripted editors: each gets the scratch file's name as its argument.
harness::ProgramCase editing(std::string name, std::string script, std::string commands, std::string output) {
    // Installs the script as an executable in the run's directory and points EDITOR at it. The
    // mailbox is not given, so message numbers refer to the default one.
    return with(with_file(quiet(std::move(name), std::move(commands), std::move(output)), "editor",
                          "#!/bin/sh\n" + std::move(script), 0755),
                "EDITOR={DIR}/editor");
}

// Four lines of 34, 19, 1 and 9 bytes, 63 in all; the summary's 4/63 and the reply of size below
// come from this.
const std::string kRewritten = "From zed Wed Dec 23 07:00:00 2026\nSubject: rewritten\n\nnew body\n";

// "noon" and "nine" have the same length, so comparing sizes would miss the edit. The failing
// editor changes the file before it exits with 1, which shows that the exit status decides and not
// the file. Escaping the typed From line keeps it from starting a new message inside message 3.
// Size 96 after two edits includes both "more" lines, so the second edit began from the result of
// the first.
const harness::ProgramCase edit_cases[] = {
    // The same length: only the content tells the edit.
    editing("an edit of the same length is kept", "sed -i 's/noon/nine/' \"$1\"\n", "edit 1\nprint 1\n",
            "Message  1:\nFrom alice Mon Dec 21 09:00:00 2026\nReceived: from relay by host\nSubject: Lunch plans\n"
            "Status: RO\n\nShall we meet at nine?\n\n"),
    // (The copy for the editor makes the message read.)
    editing("an untouched file is no edit", "exit 0\n", "edit 2\nfrom 2\n", as_read(kPathLine)),
    editing("a failing editor changes nothing", "sed -i 's/noon/nine/' \"$1\"\nexit 1\n", "edit 1\nprint 1\n",
            kAliceShown),
    editing("lines before the first From line are dropped",
            "printf 'junk before\\n" + std::string("From zed Wed Dec 23 07:00:00 2026\\nSubject: rewritten\\n\\nnew body\\n") +
                "' > \"$1\"\n",
            "edit 2\nfrom 2\nprint 2\nsize 2\n",
            ">   2 zed                Wed Dec 23 07:00    4/63    rewritten\nMessage  2:\n" + kRewritten + "\n2: 63\n"),
    // Without its From line the text would stop being a message.
    editing("a text without a From line keeps the message's own", "sed -i '1d; s/far/near/' \"$1\"\n",
            "edit 2\nprint 2\n",
            "Message  2:\nFrom a!b!c!user Mon Dec 21 09:10:00 2026\nSubject: uucp path\n\nrouted near\nand wide\n\n"),
    editing("a From line typed into the body is escaped", "echo 'From the desk of bob' >> \"$1\"\n",
            "edit 3\nprint 3\n", "Message  3:\n" + kBang + ">From the desk of bob\n\n"),
    editing("an edited message can be edited again", "echo more >> \"$1\"\n", "edit 3\nedit 3\nprint 3\nsize 3\n",
            "Message  3:\n" + kBang + "more\nmore\n\n3: 96\n"),
    with_stderr(with(editing("a failed write of the edit changes nothing", "sed -i 's/noon/nine/' \"$1\"\n",
                             "edit 1\nprint 1\n", kAliceShown),
                     "MAIL_FAULT=edit:fail"),
                "edit: write error: no space left on device\n"),
    [] {
        // Built without editing(), which would set EDITOR: here the script is reachable through
        // VISUAL alone.
        harness::ProgramCase c = with_file(quiet("visual runs VISUAL", "visual 2\nprint 2\n",
                                                 "Message  2:\nFrom a!b!c!user Mon Dec 21 09:10:00 2026\n"
                                                 "Subject: uucp path\n\nrouted FAR\nand wide\n\n"),
                                           "visual", "#!/bin/sh\nsed -i 's/far/FAR/' \"$1\"\n", 0755);
        c.env.push_back("VISUAL={DIR}/visual");
        return c;
    }(),
};

TEST(MailDisplay, Edit) { harness::expect_cases(edit_cases); }

// The edited text is what quit writes back, with its status brought up to
// date; the other messages are untouched.
TEST(MailDisplay, EditReachesTheMailbox) {
    // The commands passed here are replaced just below; the expected output already belongs to the
    // longer script.
    harness::ProgramCase c = editing("edit then quit", "sed -i 's/noon/nine/' \"$1\"\n", "edit 1\nquit\n",
                                     "Saved 1 message in \"{DIR}/mbox\"\nHeld 4 messages in \"" + kBoxPath + "\"\n");
    // Holding 2 to 5 keeps them in the mailbox, so that the edited message 1 alone goes to mbox,
    // giving the counts 1 and 4 in the output.
    c.stdin_text = "edit 1\nhold 2 3 4 5\nquit\n";
    // Compared as a whole, so the new text, the kept Received line and the single Status line must
    // all be right.
    c.expected_files = {file("mbox", "From alice Mon Dec 21 09:00:00 2026\nReceived: from relay by host\n"
                                     "Subject: Lunch plans\nStatus: RO\n\nShall we meet at nine?\n")};
    harness::expect_case(c);
}

} // namespace
