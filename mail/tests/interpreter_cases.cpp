// The command loop: banner and header page, the prompt, the abbreviation
// rule, flag checks, message-list errors, conditionals, source, shell
// escapes, and leaving with quit, exit or the end of input.
#include <gtest/gtest.h>

#include <string>

#include "mail/tests/mail_fixture.h"

namespace {

using namespace mail_test;

// The order new, unread, read fixes the message numbers 1 to 3 expected below. These strings are
// built before main, from top to bottom, so they must stay above the case tables that use them.
const std::string kThree = kNew + kUnread + kRead;
// The first column marks the current message and the second shows N, U or a blank. The pair such
// as 5/62 is lines and characters, so a change to a fixture message changes it.
const std::string kThreeHeaders = ">N  1 alice              Mon Dec 21 10:00    5/62    lunch\n"
                                  " U  2 bob                Mon Dec 21 11:00    6/76    RE: minutes\n"
                                  "    3 carol              Mon Dec 21 12:00    6/76    report\n";

// Sets only the expected stdout, so banner, header page and prompts are part of it unless the
// caller turns them off.
harness::ProgramCase session(std::string name, std::string input, std::string output,
                             std::string mailbox = kThree) {
    harness::ProgramCase c = reading(std::move(name), std::move(input), std::move(mailbox));
    c.expected_stdout = std::move(output);
    return c;
}

// Quiet, no header page, no prompt: only what the commands print.
harness::ProgramCase quiet(std::string name, std::string input, std::string output) {
    // The added exit ends the session without the Saved and Held lines. The input must therefore
    // end in a newline, or its last command would run into the exit: "echo on" would become "echo
    // onexit".
    harness::ProgramCase c = session(std::move(name), input + "exit\n", std::move(output));
    c.env.push_back("quiet=1");
    c.env.push_back("prompt=");
    c.args = {"-N"};
    return c;
}

// Quitting the three messages: the read one goes to MBOX.
const std::string kSavedAndHeld =
    "Saved 1 message in \"{DIR}/mbox\"\nHeld 2 messages in \"" + kBoxPath + "\"\n";

// Cases that need more than input and output set the other fields in a lambda called on the spot.
// At the end of input no newline is printed, so the Saved line follows the "? " directly.
const harness::ProgramCase start_cases[] = {
    session("banner, summary, header page, prompt, end of input", "",
            banner("3 messages 1 new 1 unread") + kThreeHeaders + "? " +
                kSavedAndHeld),
    [] {
        harness::ProgramCase c = session("-H shows the page and ends", "quit\n", banner("3 messages 1 new 1 unread") +
                                                                                    kThreeHeaders);
        c.args = {"-H"};
        // The quit in the input is not acted on: no prompt appears, and the read message stays in
        // the mailbox instead of going to mbox.
        c.expected_files = {file(kBox, kThree)};
        return c;
    }(),
    [] {
        harness::ProgramCase c = session("quiet and -N", "", "? " + kSavedAndHeld);
        // The empty value still counts as set. It drops the banner, while -N drops the header
        // page; the prompt needs a setting of its own.
        c.env.push_back("quiet=");
        c.args = {"-N"};
        return c;
    }(),
    [] {
        // Counts of zero are left out of the banner, so it says just "1 message".
        harness::ProgramCase c = session("one message, no new or unread", "exit\n",
                                         banner("1 message") + ">   1 carol              Mon Dec 21 12:00    "
                                                               "6/76    report\n? ",
                                         kRead);
        return c;
    }(),
    [] {
        // -f never rewrites the file.
        harness::ProgramCase c = session("-f file", "quit\n",
                                         ">N  1 alice              Mon Dec 21 10:00    5/62    lunch\n? ", "");
        c.args = {"-f", "{DIR}/box"};
        c.env.push_back("quiet=");
        c.files.push_back(file("box", kNew));
        c.expected_files = {file("box", kNew)};
        return c;
    }(),
};

TEST(MailInterpreter, Start) { harness::expect_cases(start_cases); }

// Conditionals do not nest: inside the skipped "if s" the second "if r" is skipped like any other
// line, the first endif ends the skipping, and "after" is printed. Among the abbreviations, "g a"
// lists what "al a b" defined, and a bare "ig" lists the y given to "di", so each pair shares one
// list.
const harness::ProgramCase command_cases[] = {
    quiet("comment line", "# quit\necho on\n", "on\n"),
    quiet("unknown commands", "0\ndeletex\nquux\n",
          "Unknown command \"0\"\nUnknown command \"deletex\"\nUnknown command \"quux\"\n"),
    quiet("abbreviations of core commands", "ec one\nse crt=3\nuns crt\nal a b\ng a\nalt x\ndi y\nig\n",
          "one\na\tb\ny\n"),
    quiet("quit with extra words does not quit", "quit extra\nq x\necho still here\n",
          "Extra arguments after \"quit\" command\nExtra arguments after \"q\" command\nstill here\n"),
    quiet("message-list errors", ":x\n99\n3x\n/zz\n2-1\n/\n",
          "bad character in \":x\"\nMessage number \"99\" out of range\nExtra arguments after \"3x\" command\n"
          "No applicable messages from \"zz\"\nMessage number \"2-1\" out of range\n"
          "No applicable messages from \"\"\n"),
    quiet("conditionals", "if\nif r s\nif x\nelse\nendif\nif r\necho r1\nelse\necho s1\nendif\n"
                          "if s\necho s2\nif r\necho inner\nendif\necho after\n",
          "if: missing argument\nExtra arguments after \"if\" command\n"
          "if: \"s\" or \"r\" are permissible arguments\nelse: no matching \"if\" statement\n"
          "endif: no matching \"if\" statement\nr1\nafter\n"),
    quiet("source", "source\nsource a b\nsource cmds\necho back\n",
          "Missing file after \"source\" command\nExtra arguments after \"source\" command\nin file\nback\n"),
    quiet("shell escape", "!echo from the shell\necho after\n", "from the shell\nafter\n"),
};

// Works on its own copy and returns it, so it can wrap a call that builds a case and leaves a
// table entry unchanged.
harness::ProgramCase with_file(harness::ProgramCase c, std::string path, std::string content) {
    c.files.push_back(file(std::move(path), std::move(content)));
    return c;
}

TEST(MailInterpreter, Commands) {
    for (harness::ProgramCase c : command_cases) {
        c = with_file(c, "cmds", "echo in file\n");
        // Fixes the shell for the "!" case, so that the result does not depend on the SHELL of
        // whoever runs the tests.
        c.env.push_back("SHELL=/bin/sh");
        harness::expect_case(c);
    }
    harness::ProgramCase missing = quiet("source of a missing file", "source nosuch\n", "");
    // This error goes to stderr, which quiet() has no parameter for, so the case is built outside
    // the table.
    missing.expected_stderr = "source: command file \"nosuch\": no such file or directory\n";
    harness::expect_case(missing);
    // A file that sources itself stops at the nesting limit, with a message.
    std::string nested;
    // Each level prints its line before it sources itself again. Levels 1 to 32 give 32 lines, the
    // next one is refused, and the session goes on to print "back".
    for (int level = 0; level < 32; ++level)
        nested += "in self\n";
    harness::ProgramCase recursive = with_file(
        quiet("source of itself", "source self\necho back\n",
              nested + "Command files nested more than 32 deep: \"self\" is not read\nback\n"),
        "self", "echo in self\nsource self\n");
    harness::expect_case(recursive);
}

// Unlike quiet(), this keeps the prompt and adds no exit, so a case shows how the session itself
// ends.
harness::ProgramCase quiet_session(std::string name, std::string input, std::string output,
                                   std::string mailbox = kThree) {
    harness::ProgramCase c = session(std::move(name), std::move(input), std::move(output), std::move(mailbox));
    c.args = {"-N"};
    c.env.push_back("quiet=");
    return c;
}

// In the first case the two prompts are for the if line and for the end of input, which then quits
// as usual despite the open if. In the second the only message is already current, so an empty
// line has no next one to show.
const harness::ProgramCase ending_cases[] = {
    quiet_session("EOF inside if", "if s\n",
                  "? ? EOF inside \"if\" statement\n" + kSavedAndHeld),
    quiet_session("empty line at the last message", "\nxit\n", "? At EOF\n? ", kRead),
    quiet_session("exit leaves the mailbox untouched", "exit\n", "? "),
    quiet_session("the end of input quits", "", "? " + kSavedAndHeld),
};

TEST(MailInterpreter, Ending) {
    harness::expect_cases(ending_cases);
}

} // namespace
