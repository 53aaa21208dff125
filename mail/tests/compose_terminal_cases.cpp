// The composer in a real terminal: a tmux session on a private socket runs
// mail, the test types keys and waits for text to appear on the screen.
// Covers the Subject: and Cc: prompts, the ~h line editor, Ctrl-C once and
// twice, ignoreeof, and ~e and ~v with the host's ed and vi.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mail/tests/send_case.h"
#include "mail/tests/terminal_session.h"
#include "tests/harness/program_case.h"

namespace {

namespace fs = std::filesystem;

using terminal::run_output;
using terminal::shell_quote;

bool have(const char *program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

// mail run in a terminal inside a scratch directory that is also HOME and
// holds root/usr/mail; the exit status lands in the file "status".
class composing_terminal {
  public:
    // `mailbox`, when given, is the user me's system mailbox.
    explicit composing_terminal(const std::string &arguments, const std::string &mail_rc = "",
                                const std::string &mailbox = "") {
        char pattern[] = "/tmp/mail-terminal-XXXXXX";
        directory_ = ::mkdtemp(pattern);
        fs::create_directories(directory_ + "/root/usr/mail");
        std::ofstream(directory_ + "/mail.rc") << mail_rc;
        if (!mailbox.empty())
            std::ofstream(directory_ + "/root/usr/mail/me") << mailbox;
        socket_ = directory_ + "/tmux.socket";
        std::string command = "cd " + directory_ + " && env -i TERM=screen PATH=/usr/bin:/bin SHELL=/bin/sh LOGNAME=me TZ=GMT HOME=" +
                              directory_ + " ROOTDIR=" + directory_ + "/root " + harness::bin_dir() + "/mail " + arguments +
                              "; echo $? > " + directory_ + "/status";
        tmux("new-session -d -x 100 -y 40 -s mail " + shell_quote(command));
    }
    ~composing_terminal() {
        tmux("kill-server");
        std::error_code ignored;
        fs::remove_all(directory_, ignored);
    }

    // Literal text.
    void type(const std::string &text) { tmux("send-keys -t mail -l " + shell_quote(text)); }
    // A named key: Enter, C-c, C-d, BSpace, Escape, C-a.
    void press(const std::string &key) { tmux("send-keys -t mail " + key); }

    std::string screen() { return run_output("tmux -S " + socket_ + " capture-pane -p -t mail 2>/dev/null"); }

    // The screen as tmux shows it, without the blanks that end its lines.
    bool wait_for(const std::string &text, int occurrences = 1) {
        for (int tries = 0; tries < 600; ++tries) {
            std::string shown = screen();
            int found = 0;
            for (std::size_t at = shown.find(text); at != std::string::npos; at = shown.find(text, at + 1))
                ++found;
            if (found >= occurrences)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "never saw \"" << text << "\" on the screen:\n" << screen();
        return false;
    }

    // Waits for mail to end; its exit status, or -1.
    int finished() {
        for (int tries = 0; tries < 600; ++tries) {
            std::string status = harness::read_file(directory_ + "/status");
            if (!status.empty())
                return std::stoi(status);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        ADD_FAILURE() << "mail did not end; the screen:\n" << screen();
        return -1;
    }

    std::string file(const std::string &name) { return send_test::normalise_dates(harness::read_file(directory_ + "/" + name)); }
    std::string mailbox(const std::string &user) { return file("root/usr/mail/" + user); }
    bool exists(const std::string &name) { return fs::exists(directory_ + "/" + name); }

  private:
    void tmux(const std::string &arguments) { run_output("tmux -S " + socket_ + " " + arguments + " 2>&1"); }

    std::string directory_, socket_;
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

TEST(MailComposeTerminal, InterruptOnceWarnsTwiceKills) {
    composing_terminal term("joe");
    ASSERT_TRUE(term.wait_for("Subject:"));   // mail is up and catches the interrupt key
    term.type("s\nline one\n");
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)"));
    term.type("line two\n");
    term.press("C-c");   // a line came in between: only a warning again
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)", 2));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("Interrupt\n"));
    term.press("Enter");   // the read in progress returns and the letter is abandoned
    EXPECT_EQ(1, term.finished());
    EXPECT_EQ("line one\nline two\n", term.file("dead.letter"));
    EXPECT_FALSE(term.exists("root/usr/mail/joe"));
}

TEST(MailComposeTerminal, InterruptsInTheMailCommandReturnToThePrompt) {
    composing_terminal term("-N", "set quiet\n", "From ann Mon Jan  1 10:00:00 2024\nSubject: hi\n\ntext\n\n");
    ASSERT_TRUE(term.wait_for("?"));
    term.type("mail ann\n");
    ASSERT_TRUE(term.wait_for("Subject:"));
    term.type("s\nkept\n");
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("(Interrupt -- one more to kill letter)"));
    term.press("C-c");
    ASSERT_TRUE(term.wait_for("Interrupt\n"));
    term.press("Enter");   // the line ends the abandoned read; the next one is a command again
    ASSERT_TRUE(term.wait_for("?", 2));
    term.type("x\n");
    EXPECT_EQ(0, term.finished());
    EXPECT_EQ("kept\n", term.file("dead.letter"));
    EXPECT_FALSE(term.exists("root/usr/mail/ann"));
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
