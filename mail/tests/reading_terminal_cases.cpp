// The command loop in a real terminal: the prompt, Ctrl-C at the prompt and
// during a long listing or an endless command file, the ignore variable's
// '@', and end of file.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "mail/tests/mail_terminal.h"

namespace {

const char TWO_MESSAGES[] =
    "From alice Mon Dec 21 10:00:00 2026\nSubject: lunch\n\nbody one\n\n"
    "From bob Mon Dec 21 11:00:00 2026\nStatus: O\nSubject: minutes\n\nbody two\n\n";

// joe's mailbox of two messages and mail reading it in a terminal.
class ReadingTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!terminal::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
        mail_.write_file("usr/mail/joe", TWO_MESSAGES);
    }

    // Starts mail with `mail_rc` and waits for its prompt.
    void start(const std::string &mail_rc = "", double seconds = 15) {
        ASSERT_TRUE(mail_.start("", mail_rc, {}, {100, 30, 200000}));
        ASSERT_TRUE(term().wait_for("? ", seconds)) << term().screen();
    }

    // Types a command line and waits for what it shows.
    void command(const std::string &line, const std::string &shows) {
        term().type(line + "\n");
        EXPECT_TRUE(term().wait_for(shows)) << term().screen();
    }

    void leave() {
        term().type("xit\n");
        EXPECT_EQ(term().exit_status(), 0) << term().screen();
    }

    terminal::session &term() { return mail_.term(); }

    mail_terminal mail_{"joe"};
};

TEST_F(ReadingTerminal, PromptAndCommands) {
    start();
    command("echo typed here", "\ntyped here");
    leave();
}

// Without LINES the header page follows the terminal: its 30 rows less 5.
TEST_F(ReadingTerminal, ScreenFollowsTheTerminalsHeight) {
    start();
    command("set", "screen=25");
    leave();
}

TEST_F(ReadingTerminal, InterruptAtThePromptDropsTheLineAndStaysCaught) {
    start();
    term().type("echo never");
    term().key("C-c");
    ASSERT_TRUE(term().wait_for("Interrupt")) << term().screen();
    EXPECT_EQ(term().screen().find("\nnever"), std::string::npos) << term().screen();
    term().key("C-c");   // the handler stays in place for the next one
    EXPECT_TRUE(term().wait_for_count("Interrupt", 2)) << term().screen();
    command("echo after", "\nafter");
    leave();
}

// After Ctrl-C at the prompt every later command behaves as if none had
// come: a letter, a reply and a save, each checked by what it leaves.
TEST_F(ReadingTerminal, InterruptAtThePromptCostsNoLaterCommand) {
    struct step {
        std::string command, shows, typed, file, holds;
    } steps[] = {
        {"mail ./out", "Subject:", "letter\nthe letter's line\n~.\n", "out", "Subject: letter\n\nthe letter's line\n"},
        {"r 2", "Subject: Re: minutes", "the reply's line\n~.\n", "usr/mail/bob", "\nthe reply's line\n"},
        {"s 1 ./keep", "\"./keep\" [New file]", "", "keep", "\nbody one\n"},
    };
    start();
    std::size_t interrupts = 0;
    for (const step &s : steps) {
        term().key("C-c");
        ASSERT_TRUE(term().wait_for_count("Interrupt", ++interrupts)) << term().screen();
        term().type(s.command + "\n");
        ASSERT_TRUE(term().wait_for(s.shows)) << term().screen();
        term().type(s.typed);
        for (int wait = 0; wait < 500 && mail_.file(s.file).find(s.holds) == std::string::npos; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_NE(mail_.file(s.file).find(s.holds), std::string::npos) << s.command << "\n" << term().screen();
    }
    leave();
}

TEST_F(ReadingTerminal, InterruptStopsALongListing) {
    std::string aliases;
    for (int i = 0; i < 60000; ++i) {
        aliases += "alias a" + std::to_string(i);
        for (int j = 0; j < 8; ++j)
            aliases += " member" + std::to_string(j);
        aliases += "\n";
    }
    start(aliases, 60);
    term().type("alias\n");
    ASSERT_TRUE(term().wait_for("member7")) << term().screen();
    term().key("C-c");
    ASSERT_TRUE(term().wait_for("Interrupt")) << term().screen();
    std::istringstream lines(term().history());
    int listed = 0;
    for (std::string line; std::getline(lines, line);)
        listed += line.rfind("a", 0) == 0;
    EXPECT_GT(listed, 0) << term().history();
    EXPECT_LT(listed, 60000) << "the listing ran to its end";
    command("echo back at the prompt", "\nback at the prompt");
    leave();
}

TEST_F(ReadingTerminal, InterruptStopsAnEndlessCommandFile) {
    start();
    term().type("source /dev/zero\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    term().key("C-c");
    ASSERT_TRUE(term().wait_for("Interrupt")) << term().screen();
    command("echo free again", "\nfree again");
    leave();
}

TEST_F(ReadingTerminal, IgnoreShowsAnAtSignForAnInterrupt) {
    start("set ignore\n");
    term().key("C-c");
    ASSERT_TRUE(term().wait_for("@")) << term().screen();
    EXPECT_EQ(term().screen().find("Interrupt"), std::string::npos) << term().screen();
    command("echo still", "\nstill");
    leave();
}

TEST_F(ReadingTerminal, EndOfFileQuits) {
    start();
    term().key("C-d");
    EXPECT_TRUE(term().wait_for("Held 2 messages")) << term().screen();
    EXPECT_EQ(term().exit_status(), 0) << term().screen();
}

} // namespace
