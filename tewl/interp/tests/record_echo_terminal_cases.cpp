// A program that prints every record unchanged, in a real terminal: from a
// file it shows every record, in order; from a pipe each record shows as
// soon as it has arrived, the last of those read at once included, not
// when the next one does.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/harness/program_case.h"
#include "tests/harness/terminal_session.h"

namespace {

class scratch_directory {
public:
    scratch_directory() {
        char pattern[] = "/tmp/tewl-terminal-XXXXXX";
        if (::mkdtemp(pattern) != nullptr)
            path_ = pattern;
    }
    ~scratch_directory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

std::string tewl_command(const char *tewl, const std::string &operands) {
    return terminal::shell_quote(harness::bin_dir() + "/" + tewl) + " '{ print }' " + operands;
}

TEST(TewlRecordEchoTerminal, EveryRecordOfAFileInOrder) {
    if (!terminal::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    scratch_directory scratch;
    std::string lines, expected;
    for (int i = 1; i <= 300; ++i)
        lines += "record " + std::to_string(i) + "\n";
    std::ofstream(scratch.path() + "/in", std::ios::binary) << lines;
    for (const char *tewl : {"tewl", "tewl-small"}) {
        SCOPED_TRACE(tewl);
        terminal::session term(tewl_command(tewl, terminal::shell_quote(scratch.path() + "/in")), {});
        ASSERT_TRUE(term.started());
        ASSERT_EQ(term.exit_status(), 0);
        std::string shown = term.history();
        shown = shown.substr(0, shown.find("[exit"));
        while (!shown.empty() && shown.front() == '\n')
            shown.erase(0, 1);
        EXPECT_EQ(shown, lines);
    }
}

TEST(TewlRecordEchoTerminal, ARecordFromAPipeShowsAtOnce) {
    if (!terminal::tmux_available())
        GTEST_SKIP() << "tmux is not installed";
    for (const char *tewl : {"tewl", "tewl-small"}) {
        SCOPED_TRACE(tewl);
        terminal::session term("(printf 'one\\ntwo\\nthree\\n'; sleep 30; echo four) | " + tewl_command(tewl, ""), {});
        ASSERT_TRUE(term.started());
        ASSERT_TRUE(term.wait_for("three", 15));
        EXPECT_EQ(term.screen().find("four"), std::string::npos);
    }
}

} // namespace
