// Replies in a real terminal to a mailbox of today's Internet mail: folded
// To: and Cc: lists with display names, quotes and comments, a mailing
// list's Reply-To.  The recipients shown and the ones each delivery got
// (through a recording script set as sendmail) are exactly the right ones.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

#include "mail/tests/mail_terminal.h"

namespace {

// Reads, answers and leaves as a user at a terminal would, checking the header each reply shows
// and the addresses the delivery script was run with. The fixture installs this mailbox and the
// script, then starts mail for joe; the test types commands and waits for their output before it
// types more. The script appends to deliver.args and nothing clears that file, so each comparison
// covers every delivery so far.
const char INTERNET_MAIL[] =
    "From alice@example.com Mon Dec 21 10:00:00 2026\n"
    "Return-path: <alice@example.com>\n"
    "Received: from mx.example.com by here with esmtp\n"
    "\tid 1xk6g1-0006zp-1w; Mon, 21 Dec 2026 10:00:00 +0000\n"
    "From: Alice Archer <alice@example.com>\n"
    "To: Bob Baker <bob@example.com>,\n"
    "    \"Cole, Carol\" <carol@example.org>,\n"
    "\tdee@example.net (Dee Dunn),\n"
    "    Joe <joe>\n"
    "Cc: Ed Eames <ed@example.com>, fay@example.com\n"
    "Subject: quarterly\n"
    " numbers\n"
    "Message-ID: <m1@example.com>\n"
    "Date: Mon, 21 Dec 2026 10:00:00 +0000\n"
    "\n"
    "The numbers are in.\n"
    "\n"
    "From owner-widgets@lists.example.net Mon Dec 21 11:00:00 2026\n"
    "From: Gus Grant <gus@example.com>\n"
    "To: Widgets List <widgets@lists.example.net>\n"
    "Reply-To: Widgets List <widgets@lists.example.net>\n"
    "List-Id: <widgets.lists.example.net>\n"
    "Subject: [widgets] sizes\n"
    "Message-ID: <m2@example.com>\n"
    "\n"
    "Which sizes do we make?\n"
    "\n";

class ReplyTerminal : public ::testing::Test {
protected:
    void SetUp() override {
        if (!terminal::tmux_available())
            GTEST_SKIP() << "skipped: needs tmux";
        mail_.write_file("usr/mail/joe", INTERNET_MAIL);
        // Each run adds one line with its arguments. The script also reads the letter to its end,
        // since mail could otherwise be writing to a pipe that nobody reads.
        mail_.write_file("deliver", "#!/bin/sh\necho \"$@\" >> " + mail_.home() + "/deliver.args\ncat > /dev/null\n");
        ::chmod((mail_.home() + "/deliver").c_str(), 0755);
        // With crt=3 the first message is long enough to go through PAGER, which is why the test
        // has to press "q" after printing it.
        ASSERT_TRUE(mail_.start("", "set sendmail=" + mail_.home() + "/deliver prompt=\"ok> \" crt=3\n",
                                {"PAGER=less"}, {110, 40, 2000}));
        ASSERT_TRUE(term().wait_for("ok>")) << term().screen();
    }

    // Waits until the recording script has been run `count` times.
    std::string recipients(std::size_t count) {
        // Deliveries may finish after the prompt is back, so this polls for up to 500 times 20 ms,
        // about ten seconds.
        for (int wait = 0; wait < 500; ++wait) {
            std::string args = mail_.file("deliver.args");
            if (terminal::session::occurrences(args, "\n") >= count)
                return args;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // On a timeout the caller gets what has arrived, and its comparison shows which addresses
        // are missing.
        return mail_.file("deliver.args");
    }

    terminal::session &term() { return mail_.term(); }

    mail_terminal mail_{"joe"};
};

TEST_F(ReplyTerminal, RepliesReachExactlyTheRightAddresses) {
    // Read it first through the pager, as a reader would.
    term().type("print 1\n");
    ASSERT_TRUE(term().wait_for("The numbers are in.")) << term().screen();
    term().type("q");
    // The first prompt is the one SetUp waited for; a plain wait for "ok>" could be met by it
    // while the pager is still closing.
    ASSERT_TRUE(term().wait_for_count_in_history("ok>", 2)) << term().screen();

    term().type("reply 1\n");
    // Joe is missing because it is his own mailbox. The fourth address goes on a new line, as it
    // would make the first one 74 characters long.
    ASSERT_TRUE(term().wait_for("To: alice@example.com, bob@example.com, carol@example.org,\n"
                                "    dee@example.net\nSubject: Re: quarterly numbers\n"
                                "Cc: ed@example.com, fay@example.com"))
        << term().screen();
    term().type("Good news.\n~.\n");
    const std::string everyone = "alice@example.com\nbob@example.com\ncarol@example.org\ndee@example.net\n"
                                 "ed@example.com\nfay@example.com\n";
    // Six lines for six addresses: the script is run once for each recipient, To: first and then
    // Cc:.
    EXPECT_EQ(everyone, recipients(6));

    term().type("Reply 2\n");
    ASSERT_TRUE(term().wait_for("To: widgets@lists.example.net\nSubject: Re: [widgets] sizes")) << term().screen();
    term().type("All of them.\n~.\n");
    // The count goes on from the first reply: six earlier lines and one new one. A stray extra
    // delivery from either reply that is in the file by now fails this comparison. The message's
    // From: address must not appear, as Reply-To takes its place.
    EXPECT_EQ(everyone + "widgets@lists.example.net\n", recipients(7));
    term().type("xit\n");
    EXPECT_EQ(0, term().exit_status()) << term().screen();
}

} // namespace
