// The host image: the host's argument vector and environment presented as a
// DOS process in the environment argument convention.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos.h"
#include "runtime/startup.h"
#include "runtime/startup_image.h"

namespace {

// The pointers lead into the strings themselves, so the caller must keep the strings alive and
// unchanged while the vector is used. The closing null follows the host's convention for argv and
// envp.
std::vector<char *> vector_of(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (std::string &text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Two variables must be left out of the view: one begins with '~' and would read as an argument
// entry, and the empty one would end the block early.
TEST(HostImage, ArgumentsBecomeLeadingEntriesAndTheTailCarriesTheMarker) {
    std::vector<std::string> arguments = {"prog", "a b", "*.c", ""};
    std::vector<std::string> variables = {"HOME=/h", "~not=a variable", "", "X=1"};
    std::vector<char *> argv = vector_of(arguments), envp = vector_of(variables);
    rt::dos::use_host_image(4, argv.data(), envp.data());
    const rt::dos::services &dos = rt::dos::image();
    const char *block = dos.environment_block();
    rt::startup::environment_scan scan = rt::startup::scan_environment(block);
    EXPECT_EQ(scan.argument_count, 4u);
    // The length is given because the text holds null characters: 6 + 5 + 5 + 2 = 18 bytes. The
    // empty argument survives as a lone '~'.
    EXPECT_EQ(std::string(block, scan.start), std::string("~prog\0~a b\0~*.c\0~\0", 18));
    EXPECT_TRUE(rt::startup::has_convention_marker(dos.command_tail()));
    EXPECT_EQ(rt::startup::environment_count_word(block), 1u);
    EXPECT_NE(std::string(rt::startup::environment_program_path(block)), "");
    std::vector<std::string> view;
    for (char **e = rt::environment(); *e; ++e)
        view.push_back(*e);
    EXPECT_EQ(view, (std::vector<std::string>{"HOME=/h", "X=1"}));
    EXPECT_STREQ(rt::getenv("X"), "1");
    rt::dos::refresh_host_environment();
}

// Output goes to stderr because the death tests match that stream. The size is printed beside the
// first 12 characters so that a long argument can be checked whole, and status 7 cannot be
// mistaken for the status 1 of a start-up failure.
int print_arguments(int argc, char **argv) {
    std::fprintf(stderr, "argc=%d", argc);
    for (int i = 1; i < argc; ++i)
        std::fprintf(stderr, " [%.12s]%zu", argv[i], std::string(argv[i]).size());
    return 7;
}

// Host command lines are far longer than the DOS limits; they arrive whole.
TEST(HostImageDeathTest, LongArgumentsReachTheProgramLiterally) {
    // Quotes, backslash and star must arrive untouched, since _main copies these entries without
    // running the expansion program. The third argument is 7 characters long and the fourth 4.
    std::vector<std::string> arguments = {"prog", std::string(20000, 'x'), "\"q\" 'r'", "a\\b*"};
    std::vector<std::string> variables = {"HOME=/h"};
    std::vector<char *> argv = vector_of(arguments), envp = vector_of(variables);
    EXPECT_EXIT(
        {
            rt::dos::use_host_image(4, argv.data(), envp.data());
            rt::_main(print_arguments);
        },
        testing::ExitedWithCode(7), "argc=4 \\[xxxxxxxxxxxx\\]20000 \\[\"q\" 'r'\\]7 \\[a\\\\b\\*\\]4");
}

// With no '~' entries in the block, _main takes the command-tail route, which supplies argument 0
// from the program path after the count word.
TEST(HostImageDeathTest, NoArgumentsGiveArgumentZeroFromTheProgramPath) {
    std::vector<std::string> variables = {"HOME=/h"};
    std::vector<char *> envp = vector_of(variables);
    EXPECT_EXIT(
        {
            rt::dos::use_host_image(0, nullptr, envp.data());
            rt::_main(print_arguments);
        },
        testing::ExitedWithCode(7), "argc=1");
}

} // namespace
