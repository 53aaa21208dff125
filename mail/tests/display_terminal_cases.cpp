// The display commands in a real terminal, with the host's pager, editors
// and lister: the page appears and quitting the pager returns to the prompt;
// Ctrl-C during a long print returns to the prompt; an edit made in vi or ed
// is what print shows next and what the mailbox holds after quit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mail/tests/mail_terminal.h"

namespace {

const char TWO_MESSAGES[] =
    "From alice Mon Dec 21 09:00:00 2026\n"
    "Subject: Lunch plans\n"
    "\n"
    "Shall we meet at noon?\n"
    "From bob Mon Dec 21 09:10:00 2026\n"
    "Subject: routes\n"
    "\n"
    "routed far\n"
    "and wide\n";

const char PROMPTED[] = "set prompt=\"ok> \" crt=3\n";

// ann's home, with her mailbox under ROOTDIR, and mail running there in a
// terminal.
class MailTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!terminal::tmux_available())
            GTEST_SKIP() << "tmux is not installed";
    }

    void write_file(const std::string &name, const std::string &text) { mail_.write_file(name, text); }
    std::string mailbox() const { return mail_.mailbox(); }

    // Starts mail on ann's mailbox with a start-up file; `environment` adds
    // PAGER, EDITOR and the like.
    void start(const std::string &mailrc, const std::vector<std::string> &environment = {}) {
        ASSERT_TRUE(mail_.start("", mailrc, environment));
        ASSERT_TRUE(term().wait_for("ok>")) << term().screen();
    }

    // Types a command that echoes a marker and waits until its output is on
    // the screen: the prompt is back and reading commands.
    void expect_prompt_back(const std::string &marker) {
        term().type("echo " + marker + "\n");
        EXPECT_TRUE(term().wait_for_count(marker, 2)) << term().screen();
    }

    void quit_and_wait() {
        term().type("quit\n");
        ASSERT_EQ(term().exit_status(), 0) << term().screen();
    }

    terminal::session &term() { return mail_.term(); }

    void page_and_quit(const std::vector<std::string> &pager, const std::string &pager_prompt);

    mail_terminal mail_{"ann"};
};


// A long third message, paged by `pager` (its environment given): the page
// and the pager's own prompt appear, and q returns to mail's prompt.
void MailTerminal::page_and_quit(const std::vector<std::string> &pager, const std::string &pager_prompt) {
    std::string long_body;
    for (int line = 1; line <= 60; line++)
        long_body += "body line " + std::to_string(line) + "\n";
    write_file("usr/mail/ann", std::string(TWO_MESSAGES) + "From cy Mon Dec 21 09:20:00 2026\n\n" + long_body);
    start(PROMPTED, pager);
    term().type("print 3\n");
    ASSERT_TRUE(term().wait_for("body line 10")) << term().screen();
    ASSERT_TRUE(term().wait_for(pager_prompt)) << term().screen();
    term().key("q");
    // The pager has ended and given the terminal back (its echo on again)
    // once mail's next prompt is out; typed sooner, the command would not
    // show as typed.
    ASSERT_TRUE(term().wait_for_count_in_history("ok>", 2)) << term().history();
    expect_prompt_back("after-" + pager[0]);
    quit_and_wait();
}

TEST_F(MailTerminal, PageInLessAndQuitBackToThePrompt) { page_and_quit({"PAGER=less", "LESS=-Psless-page"}, "less-page"); }

TEST_F(MailTerminal, PageInMoreAndQuitBackToThePrompt) { page_and_quit({"PAGER=more"}, "--More--"); }

TEST_F(MailTerminal, InterruptDuringALongPrintReturnsToThePrompt) {
    std::string huge = "From cy Mon Dec 21 09:20:00 2026\nSubject: huge\n\n";
    for (int line = 1; line <= 200000; line++)
        huge += "line " + std::to_string(line) + " of a message that takes a while to show\n";
    write_file("usr/mail/ann", huge);
    start("set prompt=\"ok> \"\n");
    term().type("print\n");
    ASSERT_TRUE(term().wait_for("of a message that takes")) << term().screen();
    term().key("C-c");
    ASSERT_TRUE(term().wait_for("Interrupt", 20)) << term().screen();
    expect_prompt_back("after-interrupt");
    EXPECT_EQ(term().screen().find("line 200000 of"), std::string::npos);
    term().type("exit\n");
    ASSERT_TRUE(term().wait_for("[exit 0]")) << term().screen();
}

// A same-length change (noon to nine) made in vi: print shows it, and quit
// writes it back into the mailbox (the message is preserved there by hold).
TEST_F(MailTerminal, EditInViIsShownAndKept) {
    write_file("usr/mail/ann", TWO_MESSAGES);
    start(PROMPTED, {"VISUAL=vi"});
    term().type("visual 1\n");
    ASSERT_TRUE(term().wait_for("Shall we meet at noon?")) << term().screen();
    term().type(":%s/noon/nine/\n");
    term().type(":wq\n");
    ASSERT_TRUE(term().wait_for_count("ok>", 2)) << term().screen();   // typed ahead, vi would take it
    term().type("print 1\n");
    ASSERT_TRUE(term().wait_for("Shall we meet at nine?")) << term().screen();
    term().type("hold 1\n");
    quit_and_wait();
    std::string box = mailbox();
    EXPECT_NE(box.find("Shall we meet at nine?\n"), std::string::npos) << box;
    EXPECT_EQ(box.find("noon"), std::string::npos) << box;
    EXPECT_NE(box.find("routed far\n"), std::string::npos) << box;
}

TEST_F(MailTerminal, EditInEdIsShownAndKept) {
    write_file("usr/mail/ann", TWO_MESSAGES);
    start(PROMPTED, {"EDITOR=ed"});
    term().type("edit 2\n");
    ASSERT_TRUE(term().wait_for_count("71", 2)) << term().screen();   // the header line and ed's count
    term().type("/far/s/far/very far/\n");
    term().type("w\n");
    ASSERT_TRUE(term().wait_for("76")) << term().screen();
    term().type("q\n");
    ASSERT_TRUE(term().wait_for_count("ok>", 2)) << term().screen();
    term().type("print 2\n");
    ASSERT_TRUE(term().wait_for("routed very far")) << term().screen();
    term().type("preserve 2\n");
    quit_and_wait();
    EXPECT_NE(mailbox().find("routed very far\nand wide\n"), std::string::npos) << mailbox();
}

TEST_F(MailTerminal, FoldersListedWithLs) {
    write_file("usr/mail/ann", TWO_MESSAGES);
    write_file("letters/from-alice", "");
    write_file("letters/to-bob", "");
    start(std::string(PROMPTED) + "set folder=letters\n", {"LISTER=ls"});
    term().type("folders\n");
    ASSERT_TRUE(term().wait_for("from-alice")) << term().screen();
    EXPECT_NE(term().screen().find("to-bob"), std::string::npos);
    expect_prompt_back("after-ls");
    term().type("exit\n");
    ASSERT_TRUE(term().wait_for("[exit 0]")) << term().screen();
}

} // namespace
