// Start-up through the simulated DOS image: where the arguments come from,
// the command-tail quoting, the expansion program and every start-up failure.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos_simulated.h"
#include "runtime/startup.h"

namespace {

using rt::dos::dos_command_tail;
using rt::dos::dos_environment_block;
using rt::dos::simulated_process;

// What the program saw.
std::vector<std::string> seen_arguments;
// These hold the latest run's values; record_arguments replaces them each time it is called.
std::vector<std::string> seen_environment;
// The pointer getenv gave, not a copy, so tests compare it while their simulated_process still
// exists.
const char *seen_home = nullptr;

// Takes the place of the program's main and copies what start-up passed to it. A test reads the
// copies after run_simulated returns.
int record_arguments(int argc, char **argv) {
    seen_arguments.assign(argv, argv + argc);
    EXPECT_EQ(argv[argc], nullptr);
    seen_environment.clear();
    for (char **e = rt::environment(); *e; ++e)
        seen_environment.push_back(*e);
    seen_home = rt::getenv("HOME");
    // 258 is 0x102, so a run that got as far as main ends with 2, while start-up failures end with
    // 1.
    return 258;     // the status keeps its low 8 bits
}

// Builds a process without the marker, so its arguments come from the tail. The default
// environment has no GLOB.
simulated_process command_line(std::string_view tail, std::vector<std::string> strings = {"PATH=c:/bin"}) {
    simulated_process process;
    process.command_tail = dos_command_tail(tail);
    process.environment_block = dos_environment_block(strings);
    return process;
}

using Arguments = std::vector<std::string>;

struct TailCase {
    const char *tail;
    Arguments arguments;    // after argument 0
};

TEST(Startup, CommandTailQuotingWithoutSpecialCharacters) {
    // Quotes join what they touch, so ab" c"d is one argument; a pair with nothing inside makes an
    // empty one. The other kind of quote is ordinary text within a quoted part, and an unclosed
    // quote reaches to the end of the tail.
    const TailCase cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"one two\tthree", {"one", "two", "three"}},
        {"ab\" c\"d", {"ab cd"}},
        {"x'\"y'", {"x\"y"}},
        {"\"\"", {""}},
        {"a \"\" b", {"a", "", "b"}},
        {"'open ended", {"open ended"}},
        {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
    };
    for (const TailCase &c : cases) {
        simulated_process process = command_line(c.tail);
        EXPECT_EQ(rt::dos::run_simulated(process, record_arguments), 2) << c.tail;
        // Argument 0 is the program path that dos_environment_block stores when none is given.
        Arguments expected{"C:/BIN/PROG.EXE"};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(seen_arguments, expected) << c.tail;
        EXPECT_TRUE(process.programs_run.empty()) << c.tail << ": no expansion program without special characters";
        EXPECT_FALSE(process.critical_error_policy);
    }
}

TEST(Startup, ArgumentZeroIsEmptyUnlessTheCountWordIsOne) {
    // 0x101 has a low byte of 1, so it shows that the whole word is compared.
    for (unsigned count : {0u, 2u, 0x101u}) {
        simulated_process process;
        process.command_tail = dos_command_tail("a");
        process.environment_block = dos_environment_block({"X=1"}, "C:/PROG.EXE", count);
        rt::dos::run_simulated(process, record_arguments);
        EXPECT_EQ(seen_arguments, (Arguments{"", "a"})) << count;
    }
}

TEST(Startup, EnvironmentFormTakesArgumentsLiterally) {
    simulated_process process;
    // The second argument sets the marker that tells start-up to look for arguments in the
    // environment. The tail's own text must then go unused.
    process.command_tail = dos_command_tail(" a b", true);
    // Entries starting with '~' are arguments, taken without that character and with no quoting or
    // expansion, so "~*.c" gives "*.c". The others are the variables the program sees.
    process.environment_block = dos_environment_block({"~prog", "~a b", "~*.c", "~\"q\"\\", "HOME=/u", "X=1"});
    EXPECT_EQ(rt::dos::run_simulated(process, record_arguments), 2);
    EXPECT_EQ(seen_arguments, (Arguments{"prog", "a b", "*.c", "\"q\"\\"}));
    EXPECT_EQ(seen_environment, (Arguments{"HOME=/u", "X=1"}));
    EXPECT_STREQ(seen_home, "/u");
    EXPECT_TRUE(process.programs_run.empty());
    // Set when the arguments really came from the environment; the marker without such entries
    // leaves it unset.
    EXPECT_TRUE(process.critical_error_policy);
}

TEST(Startup, MarkerWithoutArgumentEntriesUsesTheTail) {
    simulated_process process;
    process.command_tail = dos_command_tail("x y", true);
    process.environment_block = dos_environment_block({"HOME=/u"});
    rt::dos::run_simulated(process, record_arguments);
    EXPECT_EQ(seen_arguments, (Arguments{"C:/BIN/PROG.EXE", "x", "y"}));
    EXPECT_FALSE(process.critical_error_policy);
}

TEST(Startup, ArgumentEntriesWithoutMarkerStayHidden) {
    // Without the marker the '~' entries are not arguments, and they are kept out of the
    // environment too, even one that follows an ordinary variable.
    simulated_process process = command_line("x", {"~old", "~args", "HOME=/h", "~late"});
    rt::dos::run_simulated(process, record_arguments);
    EXPECT_EQ(seen_arguments, (Arguments{"C:/BIN/PROG.EXE", "x"}));
    EXPECT_EQ(seen_environment, (Arguments{"HOME=/h"}));
    EXPECT_STREQ(seen_home, "/h");
}

TEST(Startup, GetenvMatchesTheWholeName) {
    // The first block has a longer and a shorter name, the second an entry without '='. In the
    // third the first HOME wins, and its empty value is an empty string rather than null.
    const std::vector<std::vector<std::string>> blocks = {
        {"HOMEX=1", "HO=1"}, {"HOME"}, {"HOMEX=1", "HOME=", "HOME=second"}};
    const char *const expected[] = {nullptr, nullptr, ""};
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        simulated_process process = command_line("", blocks[i]);
        // The image alone is enough for getenv; no program is run here.
        rt::dos::simulated_image image(process);
        const char *value = rt::getenv("HOME");
        if (expected[i] == nullptr)
            EXPECT_EQ(value, nullptr) << i;
        else
            EXPECT_STREQ(value, expected[i]) << i;
        EXPECT_EQ(rt::getenv("HOME=x"), nullptr);
    }
}

// A fake expansion program: checks the protocol and rewrites the list.
std::string expansion_input;        // the list it was given, NULs as '|'
std::string expansion_environment;
std::string expansion_output;       // what it writes back (with NULs)

// Plays the expansion program. Its environment begins with the hexadecimal address of a shared
// area, in which the arguments stand as NUL-terminated entries closed by an empty one. It notes
// that list and writes its answer over it, and start-up reads the result from the same area. The
// outcome is 0, or a negative number if it could not be started.
long fake_glob(const rt::dos::program_request &request) {
    expansion_environment.assign(request.environment_block, request.environment_size);
    // The command tail must be empty: a length of 0, then the carriage return.
    EXPECT_EQ(request.command_tail[0], 0);
    EXPECT_EQ(request.command_tail[1], '\r');
    uint32_t address = static_cast<uint32_t>(std::strtoul(request.environment_block, nullptr, 16));
    char *area = static_cast<char *>(rt::dos::simulated_block(address));
    if (area == nullptr)
        return -8;
    expansion_input.clear();
    for (const char *at = area; *at; at += std::strlen(at) + 1)
        expansion_input += std::string(at) + "|";
    // With no answer set the area stays as it was, so start-up gets its own list back.
    if (!expansion_output.empty())
        std::memcpy(area, expansion_output.data(), expansion_output.size());
    return 0;
}

TEST(Startup, SpecialCharactersRunTheExpansionProgram) {
    struct Case {
        const char *tail;
        const char *given;  // entries the expansion program receives
    };
    // '~' marks an entry to be taken as it is, '*' one to be expanded. Special characters that
    // were quoted get a backslash and every backslash is doubled, so 'a?[b' becomes *a\?\[b. A
    // backslash alone is enough to run the program, and then plain arguments such as c are listed
    // with '*' as well.
    const Case cases[] = {
        {"*.c", "~C:/BIN/PROG.EXE|**.c|"},
        {"\"*.c\"", "~C:/BIN/PROG.EXE|*\\*.c|"},
        {"'a?[b' c", "~C:/BIN/PROG.EXE|*a\\?\\[b|*c|"},
        {"c:\\dos\\x", "~C:/BIN/PROG.EXE|*c:\\\\dos\\\\x|"},
        {"\"a\\b\"", "~C:/BIN/PROG.EXE|*a\\\\b|"},
    };
    for (const Case &c : cases) {
        simulated_process process = command_line(c.tail, {"GLOB=c:/bin/glob.exe", "A=1"});
        process.run_program = fake_glob;
        expansion_output.clear();
        EXPECT_EQ(rt::dos::run_simulated(process, record_arguments), 2) << c.tail;
        EXPECT_EQ(process.programs_run, (Arguments{"c:/bin/glob.exe"}));
        EXPECT_EQ(expansion_input, c.given) << c.tail;
    }
}

TEST(Startup, ExpansionProgramEnvironmentIsTheAreaAddress) {
    simulated_process process = command_line("*", {"GLOB=glob", "HOME=/h"});
    process.run_program = fake_glob;
    expansion_output.clear();
    rt::dos::run_simulated(process, record_arguments);
    // Eight digits, the NUL that ends the string and the NUL that ends the block.
    ASSERT_EQ(expansion_environment.size(), 10u);
    EXPECT_EQ(expansion_environment.substr(8), std::string(2, '\0'));
    for (char c : expansion_environment.substr(0, 8))
        EXPECT_TRUE(std::strchr("0123456789ABCDEF", c)) << expansion_environment;
}

TEST(Startup, ExpandedListReplacesTheArguments) {
    simulated_process process = command_line("*.c", {"GLOB=glob"});
    process.run_program = fake_glob;
    // The length is given because the text contains NULs. The entries take 30 bytes, the written
    // empty entry one more, and the literal's own terminator makes 32.
    expansion_output = std::string("~prog\0*a.c\0*b.c\0#skipped\0~lit\0\0", 32);
    EXPECT_EQ(rt::dos::run_simulated(process, record_arguments), 2);
    // '~' and '*' are both removed from the answer; the entry with any other first character is
    // dropped.
    EXPECT_EQ(seen_arguments, (Arguments{"prog", "a.c", "b.c", "lit"}));
    // The answer is shared by the tests, and a later fake_glob would write it again.
    expansion_output.clear();
}

TEST(Startup, ExpansionProgramDefaultsToEtcGlobUnderRootdir) {
    // GLOB is not set, so the name is /etc/glob.exe placed under ROOTDIR, with one slash at the
    // join.
    simulated_process process = command_line("*", {"ROOTDIR=d:/suite/"});
    process.run_program = fake_glob;
    rt::dos::run_simulated(process, record_arguments);
    EXPECT_EQ(process.programs_run, (Arguments{"d:/suite/etc/glob.exe"}));
}

// A negative result means the program did not start and carries the error number. The exit code of
// one that did run is set apart from it, in child_code.
long not_started_exec_error(const rt::dos::program_request &) { return -11; }
long not_started_missing(const rt::dos::program_request &) { return -2; }
long runs_and_returns(const rt::dos::program_request &) { return 0; }
// Writes 'x' over 8192 bytes of the area, so start-up finds no end of an entry or of the list
// there.
long leaves_no_terminator(const rt::dos::program_request &request) {
    char *area = static_cast<char *>(
        rt::dos::simulated_block(static_cast<uint32_t>(std::strtoul(request.environment_block, nullptr, 16))));
    std::memset(area, 'x', 8192);
    return 0;
}

// ADD_FAILURE records the failure and lets the run go on, so the test can still compare the status
// and the message.
int must_not_run(int, char **) {
    ADD_FAILURE() << "main ran after a start-up failure";
    return 0;
}

TEST(Startup, FailuresWriteARawLineAndEndWithStatusOne) {
    struct Case {
        const char *name;
        long (*glob)(const rt::dos::program_request &);
        int return_code;
        const char *message;
    };
    // Error 2 on starting and exit code 2 both read as not found, and exit code 10 as a list too
    // long. Other failures, among them a list without an end after exit code 0, give the EXEC
    // error.
    const Case cases[] = {
        {"cannot be started, error 2", not_started_missing, 0, "glob: not found\r\n"},
        {"returns 2", runs_and_returns, 2, "glob: not found\r\n"},
        {"returns 10", runs_and_returns, 10, "Argument list too long\r\n"},
        {"cannot be started, other error", not_started_exec_error, 0, "glob: EXEC error\r\n"},
        {"returns another code", runs_and_returns, 1, "glob: EXEC error\r\n"},
        {"leaves no list", leaves_no_terminator, 0, "glob: EXEC error\r\n"},
    };
    for (const Case &c : cases) {
        // The '*' is needed: a tail without special characters would not run the expansion program
        // at all.
        simulated_process process = command_line("a*", {"GLOB=glob"});
        process.run_program = c.glob;
        process.child_code = c.return_code;
        EXPECT_EQ(rt::dos::run_simulated(process, must_not_run), 1) << c.name;
        EXPECT_EQ(process.standard_error, c.message) << c.name;
    }
}

TEST(Startup, MissingExpansionProgramIsNotFound) {
    // No GLOB and no run_program are set, so nothing can be started for the '['.
    simulated_process process = command_line("[ab]");
    EXPECT_EQ(rt::dos::run_simulated(process, must_not_run), 1);
    EXPECT_EQ(process.standard_error, "glob: not found\r\n");
}

TEST(Startup, NoArgumentAreaIsAMemoryFailure) {
    // A plain argument needs no expansion, so the message comes from the missing memory alone.
    simulated_process process = command_line("a");
    process.memory_exhausted = true;
    EXPECT_EQ(rt::dos::run_simulated(process, must_not_run), 1);
    EXPECT_EQ(process.standard_error, "_main: memory allocation failure\r\n");
}

// 2 x count + environment start >= 8186 is too long; one byte less is not.
TEST(Startup, EnvironmentFormLengthLimit) {
    for (std::size_t text : {std::size_t{8186 - 3 - 2}, std::size_t{8186 - 3 - 3}}) {
        simulated_process process;
        // The marker makes start-up take the single '~' entry as argument 0; A=1 after it is an
        // ordinary variable.
        process.command_tail = dos_command_tail("", true);
        // One entry: '~', the text, NUL gives a start of text + 2; 2 x 1 + start.
        process.environment_block = dos_environment_block({"~" + std::string(text, 'a'), "A=1"});
        bool too_long = 2 + text + 2 >= 8186;
        int status = rt::dos::run_simulated(process, too_long ? must_not_run : record_arguments);
        EXPECT_EQ(status, too_long ? 1 : 2) << text;
        EXPECT_EQ(process.standard_error, too_long ? "Argument list too long\r\n" : "") << text;
    }
}

} // namespace
