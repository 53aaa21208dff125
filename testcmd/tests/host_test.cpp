// test's operators on what the program-level cases cannot set up: a
// terminal descriptor and files with chosen modification times.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

#include "testcmd/test_command.h"

namespace {

int run(std::vector<std::string> args) {
    // Inserted before the pointers are taken, because growing the vector can move the strings.
    args.insert(args.begin(), "test");
    std::vector<char *> argv;
    for (std::string &a : args) argv.push_back(a.data());
    // The parser finds the end by this null, which args.size() does not count.
    argv.push_back(nullptr);
    return testcmd::run_test(int(args.size()), argv.data(), stderr);
}

TEST(TestHost, TerminalDescriptor) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) GTEST_SKIP() << "no pseudo-terminal";
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    int terminal = ::open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_EQ(0, run({"-t", std::to_string(terminal)}));
    // The space and the + are skipped and reading stops at x, leaving the same descriptor.
    EXPECT_EQ(0, run({"-t", " +" + std::to_string(terminal) + "x"}));
    EXPECT_EQ(1, run({"-t", std::to_string(master + terminal + 100)}));
    ::close(terminal);
    ::close(master);
}

TEST(TestHost, ModificationTimes) {
    // The process id keeps runs at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("testcmd-host-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string old_file = (dir / "old").string(), new_file = (dir / "new").string();
    std::ofstream(old_file) << "a";
    std::ofstream(new_file) << "b";
    // Access time, then modification time; only the second matters to -nt and -ot.
    timeval times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, ::utimes(old_file.c_str(), times));
    EXPECT_EQ(0, run({new_file, "-nt", old_file}));
    EXPECT_EQ(1, run({old_file, "-nt", new_file}));
    EXPECT_EQ(0, run({old_file, "-ot", new_file}));
    // Equal times are not older, since the comparison is strict.
    EXPECT_EQ(1, run({old_file, "-ot", old_file}));
    std::filesystem::remove_all(dir);
}

} // namespace
