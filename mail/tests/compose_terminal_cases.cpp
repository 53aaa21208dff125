// The composer in a real terminal: a tmux session on a private socket runs
// mail, the test types keys and waits for text to appear on the screen.
// Covers the Subject: and Cc: prompts, the ~h line editor, Ctrl-C once and
// twice, ignoreeof, and ~e and ~v with the host's ed and vi.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "mail/tests/mail_terminal.h"
#include "mail/tests/send_case.h"

namespace {

bool have(const char *program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

// mail run as the user me in a terminal of 100 x 40.
class composing_terminal {
  public:
    // `mailbox`, when given, is me's system mailbox.
    explicit composing_terminal(const std::string &arguments, const std::string &mail_rc = "",
                                const std::string &mailbox = "") {
        if (!mailbox.empty())
            mail_.write_file("usr/mail/me", mailbox);
        if (!mail_.start(arguments, mail_rc, {"TERM=screen"}, {100, 40, 2000}))
            ADD_FAILURE() << "no terminal for mail " << arguments;
    }

    // Text as typed; "\n" is the Enter key.
    void type(const std::string &text) { mail_.term().type(text); }
    // A named key: Enter, C-c, C-d, BSpace, Escape, C-a.
    void press(const std::string &key) { mail_.term().key(key); }
    // Types lines and waits until mail has read them (~p shows the message
    // so far): an interrupt typed next cannot flush them from the terminal
    // unread.
    bool type_read(const std::string &lines) {
        type(lines + "~p\n");
        return wait_for("Message contains", ++shown_);
    }

    bool wait_for(const std::string &text, int occurrences = 1) {
        if (mail_.term().wait_for_count(text, static_cast<std::size_t>(occurrences), 15))
            return true;
        ADD_FAILURE() << "never saw \"" << text << "\" on the screen:\n" << mail_.term().screen();
        return false;
    }

    // Waits for mail to end; its exit status, or -1.
    int finished() {
        int status = mail_.term().exit_status();
        if (status < 0)
            ADD_FAILURE() << "mail did not end; the screen:\n" << mail_.term().screen();
        return status;
    }

    std::string screen() { return mail_.term().screen(); }
    std::string file(const std::string &name) { return send_test::normalise_dates(mail_.file(name)); }
    std::string mailbox(const std::string &user) { return file("usr/mail/" + user); }
    bool exists(const std::string &name) { return mail_.exists(name); }
    const std::string &home() const { return mail_.home(); }
    void hang_up() { mail_.term().hang_up(); }

  private:
    mail_terminal mail_{"me"};
    int shown_ = 0;   // messages shown by type_read
};

TEST(MailComposeTerminal, SubjectAndCcPrompts) {
    composing_terminal term("joe", "set askcc\n");
    ASSERT_TRUE(term.wait_for("Subject:"));
    term.type("lunch\n");
    term.type("see you at one\n");
    term.press("C-d");
    ASSERT_TRUE(term.wait_for("Cc:"));
    term.type("cy\n");
    EXPECT_EQ(0, term.finished());
    const std::string sent = "From me {DATE}\nTo: joe\nSubject: lunch\nCc: cy\n\nsee you at one\n\n";
    EXPECT_EQ(sent, term.mailbox("joe"));
    EXPECT_EQ(sent, term.mailbox("cy"));
}

TEST(MailComposeTerminal, HeaderLineEditor) {
    composing_terminal term("-s old joe");
    term.type("body\n~h\n");
    ASSERT_TRUE(term.wait_for("To: joe"));
    // Key by key: each is read without echo and shown by the editor.
    for (const char *shown : {"To: joe a", "To: joe an", "To: joe ann"}) {
        term.type(std::string(1, shown[std::strlen(shown) - 1]));
        ASSERT_TRUE(term.wait_for(shown));
    }
    term.press("Enter");
    ASSERT_TRUE(term.wait_for("Subject: old"));
    for (int erase = 0; erase < 3; ++erase)
        term.press("BSpace");
    ASSERT_TRUE(term.wait_for("Subject:\n"));
    term.type("n");
    ASSERT_TRUE(term.wait_for("Subject: n"));
    term.type("ew");
    ASSERT_TRUE(term.wait_for("Subject: new"));
    term.press("Enter");
    ASSERT_TRUE(term.wait_for("Cc:"));
    term.type("x");
    ASSERT_TRUE(term.wait_for("Cc: x"));
    term.press("Escape");
    ASSERT_TRUE(term.wait_for("Cc:\n"));
    term.type("cy");
    ASSERT_TRUE(term.wait_for("Cc: cy"));
    term.press("Enter");
    ASSERT_TRUE(term.wait_for("Bcc:"));
    term.press("C-a");
    ASSERT_TRUE(term.wait_for("Bcc: ^A"));
    term.press("BSpace");
    ASSERT_TRUE(term.wait_for("Bcc:\n"));
    term.press("Enter");
    ASSERT_TRUE(term.wait_for("(continue)"));
    term.type("~.\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("From me {DATE}\nTo: joe ann\nSubject: new\nCc: cy\n\nbody\n\n", term.mailbox("joe"));
}

// Keys typed in a burst, ahead of the editor's reads and of the next
// field's prompt, are each taken by the editor (none echoed or swallowed by
// the terminal between two reads).
TEST(MailComposeTerminal, HeaderLineEditorTakesKeysTypedAhead) {
    composing_terminal term("-s old joe");
    term.type("body\n~h\n");
    ASSERT_TRUE(term.wait_for("To: joe"));
    term.type("xy");
    term.press("BSpace");
    term.type("z\n");
    for (int erase = 0; erase < 3; ++erase)
        term.press("BSpace");
    term.type("new\ncy\n\n");
    ASSERT_TRUE(term.wait_for("(continue)"));
    term.type("~.\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("From me {DATE}\nTo: joe xz\nSubject: new\nCc: cy\n\nbody\n\n", term.mailbox("joe"));
}

// The second interrupt ends the dialogue and kills the letter at once, and
// the terminal is as it was before the dialogue.
TEST(MailComposeTerminal, InterruptEndsTheHeaderDialogue) {
    composing_terminal term("-s old joe; echo mail-ended-$?; stty -a");
    term.type("body\n~h\n");
    ASSERT_TRUE(term.wait_for("To: joe"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("mail-ended-1"));
    ASSERT_TRUE(term.wait_for("[exit 0]"));
    std::string modes = term.screen();
    modes = modes.substr(modes.find("mail-ended-1"));
    EXPECT_NE(modes.find(" echo "), std::string::npos) << modes;
    for (const char *off : {"-icanon", "-isig"})
        EXPECT_EQ(modes.find(off), std::string::npos) << modes;
    EXPECT_EQ("body\n", term.file("dead.letter"));
    EXPECT_FALSE(term.exists("usr/mail/joe"));
}

TEST(MailComposeTerminal, InterruptOnceWarnsTwiceKills) {
    composing_terminal term("joe");
    ASSERT_TRUE(term.wait_for("Subject:"));   // mail is up and catches the interrupt key
    ASSERT_TRUE(term.type_read("s\nline one\n"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)"));
    ASSERT_TRUE(term.type_read("line two\n"));
    term.press("C-c");   // a line came in between: only a warning again
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)", 2));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("Interrupt\n"));
    term.press("Enter");   // the read in progress returns and the letter is abandoned
    EXPECT_EQ(1, term.finished());
    EXPECT_EQ("line one\nline two\n", term.file("dead.letter"));
    EXPECT_FALSE(term.exists("usr/mail/joe"));
}

// A dropped connection while composing: the letter so far is saved in
// DEAD, readable by the user only, before mail ends.
TEST(MailComposeTerminal, HangUpSavesTheLetter) {
    composing_terminal term("joe");
    ASSERT_TRUE(term.wait_for("Subject:"));
    ASSERT_TRUE(term.type_read("s\nline one\nline two\n"));
    term.hang_up();
    for (int wait = 0; wait < 500 && !term.exists("dead.letter"); ++wait)
        ::usleep(20000);
    ::usleep(100000);   // the file is written whole before mail ends
    EXPECT_EQ("line one\nline two\n", term.file("dead.letter"));
    struct stat status;
    ASSERT_EQ(0, ::stat((term.home() + "/dead.letter").c_str(), &status));
    EXPECT_EQ(0600u, status.st_mode & 0777);
    EXPECT_FALSE(term.exists("usr/mail/joe"));
}

TEST(MailComposeTerminal, InterruptsInTheMailCommandReturnToThePrompt) {
    composing_terminal term("-N", "set quiet\n", "From ann Mon Jan  1 10:00:00 2024\nSubject: hi\n\ntext\n\n");
    ASSERT_TRUE(term.wait_for("?"));
    term.type("mail ann\n");
    ASSERT_TRUE(term.wait_for("Subject:"));
    ASSERT_TRUE(term.type_read("s\nkept\n"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("Interrupt\n"));
    term.press("Enter");   // the line ends the abandoned read; the next one is a command again
    ASSERT_TRUE(term.wait_for("?", 2));
    term.type("x\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("kept\n", term.file("dead.letter"));
    EXPECT_FALSE(term.exists("usr/mail/ann"));
}

TEST(MailComposeTerminal, IgnoreEofKeepsReading) {
    composing_terminal term("joe", "set ignoreeof\n");
    ASSERT_TRUE(term.wait_for("Subject:"));
    term.type("s\ntext\n");
    term.press("C-d");
    term.type("more\n~.\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("From me {DATE}\nTo: joe\nSubject: s\n\ntext\nmore\n\n", term.mailbox("joe"));
}

TEST(MailComposeTerminal, EditorsEdAndVi) {
    if (!have("ed") || !have("vi"))
        GTEST_SKIP() << "ed or vi is not installed";
    composing_terminal term("-s s joe");
    term.type("body\n~e\n");
    ASSERT_TRUE(term.wait_for("5"));
    term.type("a\nfrom ed\n.\nw\nq\n");
    ASSERT_TRUE(term.wait_for("(continue)"));
    term.type("~v\n");
    ASSERT_TRUE(term.wait_for("from ed"));
    term.type("Go");
    term.type("from vi");
    term.press("Escape");
    term.type(":wq\n");
    ASSERT_TRUE(term.wait_for("(continue)", 2));
    term.type("~.\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("From me {DATE}\nTo: joe\nSubject: s\n\nbody\nfrom ed\nfrom vi\n\n", term.mailbox("joe"));
}

} // namespace
