// The fate of every kind of message at quit, set up directly in the message
// table (states that only the display and message commands can give).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "mail/mailbox.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"

namespace {

// Loads a mailbox of three messages, changes their states by hand, quits, and compares the
// mailbox, the MBOX file and standard output with exact text. Each quit_case goes through
// QuitFates::run, which writes the mailbox, sets the variables, loads the table, applies the
// change and calls quit_mailbox. The cases share one process, directory and set of variables, so
// run first clears what the case before it left. message builds both the input and the expected
// files, so a kept message may differ only in its Status line.
std::string message(const char *sender, const char *status) {
    std::string text = std::string("From ") + sender + " Mon Dec 21 10:00:00 2026\n";
    if (*status)
        text += std::string("Status: ") + status + "\n";
    return text + "\nbody of " + sender + "\n";
}

// A file that can't be opened reads as "", the same as an empty one, so run checks separately
// whether MBOX exists.
std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct quit_case {
    const char *name;
    std::function<void()> change;       // run on the loaded table
    // Use "" for none; a null pointer would break the string stream in run.
    const char *variables;              // for set_variable, blank-separated names
    std::string box_after;
    std::string mbox_after;             // "" when MBOX must not exist
    std::string output;
};

class QuitFates : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("mail-quit-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        setenv("TMPDIR", dir.c_str(), 1);
        // The variables are created before the first set_variable call.
        mail::create_variables();
        mail::set_variable("HOME", dir.c_str(), true);   // where the rewrite journal goes
        mail::set_variable("MBOX", (dir / "mbox").c_str());
        mail::program.update = true;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void run(const quit_case &c) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir / "mbox");
        std::string box = (dir / "box").string();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before read_mailbox opens it.
        std::ofstream(box, std::ios::binary) << message("a", "") << message("b", "O") << message("c", "RO");
        // Variables outlive a case: without this, "keepsave" from one case would still hold in the
        // next. A case that uses another name needs it added here.
        for (const char *v : {"hold", "keep", "keepsave", "append"})
            mail::unset_variable(v);
        std::istringstream names(c.variables);
        for (std::string v; names >> v;)
            mail::set_variable(v.c_str(), nullptr);
        // A failed assertion leaves only run; the loop in the test goes on with the next case.
        ASSERT_EQ(mail::read_mailbox(box.c_str()), 3u);
        c.change();
        testing::internal::CaptureStdout();
        // EXPECT rather than ASSERT: an early return here would leave the capture open, and the
        // next CaptureStdout would abort.
        EXPECT_EQ(mail::quit_mailbox(), 0);
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        EXPECT_EQ(read_file(box), c.box_after);
        EXPECT_EQ(std::filesystem::exists(dir / "mbox"), !c.mbox_after.empty());
        if (!c.mbox_after.empty()) {
            EXPECT_EQ(read_file(dir / "mbox"), c.mbox_after);
        }
        EXPECT_EQ(mail::message_count(), 0u);
    }

    std::filesystem::path dir;
};

// Messages count from 1, and n must be in the table, as the pointer is used unchecked. Deletion is
// a flag beside the state, so a message can be both read and deleted.
void set(unsigned n, int state, bool deleted = false) {
    mail::message_record &m = *mail::message_at(n);
    mail::set_state(m, state);
    if (deleted)
        m.flags |= mail::MESSAGE_DELETED;
}

TEST_F(QuitFates, EveryState) {
    std::string dir_mbox = "\"" + (dir / "mbox").string() + "\"";
    std::string dir_box = "\"" + (dir / "box").string() + "\"";
    // With no change and no variables, a and b stay in the mailbox and c, already read, goes to
    // MBOX. The first message has no Status line at the start and is expected back with "O". So
    // marking message 1 for MBOX saves two messages (a and c) and holds one (b).
    const quit_case cases[] = {
        {"deleted messages are dropped", [] { set(1, mail::STATE_READ, true); set(3, mail::STATE_READ, true); }, "",
         message("b", "O"), "", "Held 1 message in " + dir_box + "\n"},
        {"marked for MBOX goes with status O", [] { set(1, mail::STATE_MBOX); }, "", message("b", "O"),
         message("a", "O") + message("c", "RO"),
         "Saved 2 messages in " + dir_mbox + "\nHeld 1 message in " + dir_box + "\n"},
        {"preserved stays", [] { set(3, mail::STATE_PRESERVED); }, "",
         message("a", "O") + message("b", "O") + message("c", "O"), "", "Held 3 messages in " + dir_box + "\n"},
        {"saved is dropped", [] { set(1, mail::STATE_SAVED); set(3, mail::STATE_SAVED); }, "", message("b", "O"), "",
         "Held 1 message in " + dir_box + "\n"},
        {"keepsave keeps saved ones", [] { set(1, mail::STATE_SAVED); }, "keepsave",
         message("a", "O") + message("b", "O"), message("c", "RO"),
         "Saved 1 message in " + dir_mbox + "\nHeld 2 messages in " + dir_box + "\n"},
        {"hold keeps read and marked ones", [] { set(1, mail::STATE_MBOX); }, "hold",
         message("a", "O") + message("b", "O") + message("c", "RO"), "", "Held 3 messages in " + dir_box + "\n"},
        {"everything deleted leaves an empty mailbox",
         [] { for (unsigned n = 1; n <= 3; ++n) set(n, mail::STATE_NEW, true); }, "", "", "", ""},
    };
    for (const quit_case &c : cases)
        run(c);
}

} // namespace
