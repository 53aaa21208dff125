// Running programs through the simulated DOS image: what a DOS child
// receives (environment block, command tail), the PATH candidates in their
// order, COMSPEC, and the directory and break vector around a child.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/dos_simulated.h"
#include "runtime/dos_simulated_process.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/startup.h"
#include "runtime/tests/process_fixture.h"

namespace {

namespace fs = std::filesystem;
using rt::dos::dos_environment_block;
using rt::dos::program_request;
using rt::dos::simulated_image;
using rt::dos::simulated_process;
using Strings = std::vector<std::string>;
using process_test::vector_of;


// Builds a process with an empty command tail and no run_program, which the tests set as needed.
// The image works on this object itself: changes made after the image is built take effect, and
// the object must outlive it.
simulated_process dos_process(Strings strings) {
    simulated_process process;
    process.command_tail = rt::dos::dos_command_tail("", false);
    process.environment_block = dos_environment_block(strings);
    return process;
}

// A fake program that keeps the DOS start it was given.
rt::dos::dos_child_start last_start;
// Builds the start and passes on the builder's result as the result of the run. last_start is
// shared by the tests and overwritten by each run, so it has to be checked before the next one.
long keep_start(const program_request &request) { return rt::dos::build_dos_child_start(request, last_start); }

// The first byte counts the text, so the CR and LF behind it are left out. The cast keeps a count
// above 127 from turning negative where char is signed.
std::string tail_text(const std::string &tail) { return tail.substr(1, static_cast<unsigned char>(tail[0])); }

TEST(DosChild, ArgumentEntriesAheadOfTheInheritedEnvironment) {
    // The parent's own "~" entries must not reach the child: they are replaced by the child's
    // arguments, placed ahead of the ordinary variables.
    simulated_process process = dos_process({"~parent", "~argument", "HOME=c:/u", "X=1"});
    process.run_program = keep_start;
    simulated_image image(process);
    Strings arguments = {"prog", "a", "b"};
    vector_of argv(arguments);
    ASSERT_EQ(rt::spawnve("c:/bin/prog.exe", argv.get(), nullptr), 0);
    // The length is given because the text holds zero bytes: 12 for the three arguments, 10 for
    // HOME, 4 for X and 1 for the zero that ends the block make 27.
    EXPECT_EQ(last_start.environment_block, std::string("~prog\0~a\0~b\0HOME=c:/u\0X=1\0\0", 27));
    // The count of 4 covers " a b" with its leading blank, but not the CR and LF.
    EXPECT_EQ(last_start.command_tail, std::string("\x04 a b\r\n"));
}

TEST(DosChild, TailDropsTheArgumentThatDoesNotFitAndAllAfterIt) {
    simulated_process process = dos_process({});
    process.run_program = keep_start;
    simulated_image image(process);
    // " first" takes 6 characters; the blank and 130 more would make 137, so the tail stops there.
    // "after" would still fit, with 12 in all, but is dropped too, so that the child never sees a
    // list with a gap.
    Strings arguments = {"prog", "first", std::string(130, 'x'), "after"};
    vector_of argv(arguments);
    ASSERT_EQ(rt::spawnve("prog.exe", argv.get(), nullptr), 0);
    EXPECT_EQ(last_start.command_tail, std::string("\x06 first\r\n"));

    Strings exact = {"prog", std::string(123, 'y'), "z"};
    vector_of exact_argv(exact);
    ASSERT_EQ(rt::spawnve("prog.exe", exact_argv.get(), nullptr), 0);
    EXPECT_EQ(tail_text(last_start.command_tail), " " + exact[1]) << "124 characters fit, 126 do not";
    // Checked separately, since tail_text cuts the line end off.
    EXPECT_EQ(last_start.command_tail.substr(last_start.command_tail.size() - 2), "\r\n");
}

// What a child built with this runtime makes of its DOS start.
Strings child_arguments;
// Copies the arguments into strings, as the pointers in argv need not last beyond the run.
int record_child(int argc, char **argv) {
    child_arguments.assign(argv, argv + argc);
    return 0;
}

TEST(DosChild, ARuntimeChildStillGetsEveryArgument) {
    // Each of these would suffer in the command tail: a blank inside an argument, one that is too
    // long, and quotes with a wildcard. They arrive whole because the child takes them from the
    // "~" entries instead.
    Strings arguments = {"prog", "a b", std::string(130, 'x'), "\"q\" *.c"};
    {
        // The inner block ends the parent's image before the child's is started; only last_start
        // carries over.
        simulated_process parent = dos_process({"PATH=c:/bin"});
        parent.run_program = keep_start;
        simulated_image image(parent);
        vector_of argv(arguments);
        ASSERT_EQ(rt::spawnve("prog.exe", argv.get(), nullptr), 0);
    }
    simulated_process child;
    child.command_tail = last_start.command_tail;
    // DOS puts a count word, here 1, and the program's own path behind the environment. That is 2
    // bytes and 12 with the closing zero, 14 in all, given as a length because of the zeros
    // inside.
    child.environment_block = last_start.environment_block + std::string("\x01\0C:/PROG.EXE\0", 14);
    EXPECT_EQ(rt::dos::run_simulated(child, record_child), 0);
    EXPECT_EQ(child_arguments, arguments);
    EXPECT_TRUE(child.programs_run.empty()) << "no expansion program";
}

TEST(DosChild, NoMemoryForTheBlock) {
    simulated_process process = dos_process({});
    process.run_program = keep_start;
    simulated_image image(process);
    // Set only after the image has started, so that the shortage meets the spawn and not the
    // start-up.
    process.memory_exhausted = true;
    Strings arguments = {"prog"};
    vector_of argv(arguments);
    EXPECT_EQ(rt::spawnve("prog.exe", argv.get(), nullptr), -1);
    EXPECT_EQ(rt::error_number, rt::E_INSUFFICIENT_MEMORY);
}

TEST(DosChild, PathCandidatesInOrder) {
    // The bare name comes first, then each PATH directory, with .com ahead of .exe. Without PATH,
    // c:/bin and c:/usr/bin are searched. An empty entry, as in "c:/a;;d:\b\", means the current
    // directory again, and a directory that ends in a backslash gets no further slash. A name with
    // an extension is tried as it stands, and one with a slash of either kind is not looked for
    // along PATH.
    struct {
        const char *name;
        Strings environment;
        Strings tried;
    } const cases[] = {
        {"cc", {}, {"cc.com", "cc.exe", "c:/bin/cc.com", "c:/bin/cc.exe", "c:/usr/bin/cc.com", "c:/usr/bin/cc.exe"}},
        {"cc", {"PATH=c:/a;;d:\\b\\"}, {"cc.com", "cc.exe", "c:/a/cc.com", "c:/a/cc.exe", "cc.com", "cc.exe",
                                       "d:\\b\\cc.com", "d:\\b\\cc.exe"}},
        {"prog.bat", {"PATH=c:/a"}, {"prog.bat", "c:/a/prog.bat"}},
        {"sub/cc", {"PATH=c:/a"}, {"sub/cc.com", "sub/cc.exe"}},
        {"sub\\cc", {"PATH=c:/a"}, {"sub\\cc.com", "sub\\cc.exe"}},
    };
    for (const auto &c : cases) {
        // No run_program is set, so each try ends as file not found and the search runs through
        // the whole list.
        simulated_process process = dos_process(c.environment);
        simulated_image image(process);
        Strings arguments = {c.name};
        vector_of argv(arguments);
        rt::error_number = 0;
        EXPECT_EQ(rt::spawnvp(c.name, argv.get()), -1);
        EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
        EXPECT_EQ(process.programs_run, c.tried) << c.name;
    }
}

TEST(DosChild, SearchStopsAtTheFirstRunOrAnotherError) {
    simulated_process process = dos_process({"PATH=c:/a;c:/b;c:/c"});
    // Negative results are DOS error codes. Both -2 and -3 let the search go on; the 0 for
    // c:/b/cc.com ends it, so neither c:/b/cc.exe nor anything in c:/c is tried.
    process.run_program = [](const program_request &request) -> long {
        std::string path = request.path;
        if (path == "c:/a/cc.exe")
            return -3;      // path not found: go on
        if (path == "c:/b/cc.com")
            return 0;
        return -2;
    };
    simulated_image image(process);
    Strings arguments = {"cc"};
    vector_of argv(arguments);
    EXPECT_EQ(rt::spawnvp("cc", argv.get()), 0);
    EXPECT_EQ(process.programs_run, (Strings{"cc.com", "cc.exe", "c:/a/cc.com", "c:/a/cc.exe", "c:/b/cc.com"}));

    // The list grows with each run and has to be emptied before the second search.
    process.programs_run.clear();
    // Error -11 keeps the search from going on to PATH, but not from trying .exe after .com in the
    // same place: two programs are tried, and the error is still the one reported.
    process.run_program = [](const program_request &) -> long { return -11; };
    EXPECT_EQ(rt::spawnvp("cc", argv.get()), -1);
    EXPECT_EQ(rt::error_number, rt::E_INVALID_FORMAT);
    EXPECT_EQ(process.programs_run, (Strings{"cc.com", "cc.exe"}));
}

TEST(DosChild, CommandInterpreterGetsTheSwitchAndMaybeNoCommand) {
    simulated_process process = dos_process({"COMSPEC=c:/command.com"});
    process.run_program = keep_start;
    // keep_start leaves the child's code alone, so the value set here is what system returns.
    process.child_code = 4;
    simulated_image image(process);
    EXPECT_EQ(rt::system("dir a*"), 4);
    EXPECT_EQ(process.programs_run, (Strings{"c:/command.com"}));
    // " /c" takes 3 characters, " dir" 4 and " a*" 3: ten, or 0x0a. The wildcard is passed on
    // unexpanded.
    EXPECT_EQ(last_start.command_tail, std::string("\x0a /c dir a*\r\n"));
    std::string long_command(130, 'e');
    // With its blank the command would bring the tail to 134 characters. It is left out whole
    // rather than cut short, and the interpreter still runs with the switch alone.
    EXPECT_EQ(rt::system(long_command.c_str()), 4);
    EXPECT_EQ(last_start.command_tail, std::string("\x03 /c\r\n")) << "the command does not fit";
}

TEST(DosChild, NoShellKnown) {
    simulated_process process = dos_process({"PATH=c:/bin"});
    process.run_program = keep_start;
    simulated_image image(process);
    // Asking whether there is a shell (null) and running a command fail alike. The cast gives both
    // list elements the same type, without which the loop would not compile.
    for (const char *command : {static_cast<const char *>(nullptr), "true"}) {
        rt::error_number = 0;
        EXPECT_EQ(rt::system(command), -1);
        EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    }
    EXPECT_TRUE(process.programs_run.empty());
}

class AroundAChild : public process_test::scratch_test {
protected:
    // The signal setting and the current directory belong to the whole test program and would
    // carry over into later tests. The directory is left before the base class clears up the
    // scratch directories.
    void TearDown() override {
        rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT);
        fs::current_path(fs::temp_directory_path());
        scratch_test::TearDown();
    }
};

// Filled in while the child runs, the one moment at which its break setting can be seen.
rt::dos::break_action break_in_child;

// Never needs to be called: setting it is enough to switch the break action to call_routine.
void interrupt_handler(int) {}

TEST_F(AroundAChild, DirectoryAndBreakVectorComeBack) {
    fs::create_directory(directory / "sub");
    fs::current_path(directory);
    simulated_process process = dos_process({});
    // Plays a child that notes the break setting it was given and then changes the current
    // directory, which parent and child share under DOS.
    process.run_program = [this](const program_request &) -> long {
        break_in_child = rt::dos::image().get_break();
        rt::chdir((directory / "sub").c_str());
        return 0;
    };
    simulated_image image(process);
    Strings arguments = {"prog"};
    vector_of argv(arguments);

    rt::signal(rt::SIGNAL_INTERRUPT, interrupt_handler);
    ASSERT_EQ(rt::spawnve("prog.exe", argv.get(), nullptr), 0);
    EXPECT_EQ(fs::current_path(), directory);
    // The parent's routine must not be called while another program runs, so the child gets the
    // default action. The parent's own setting is back after the run.
    EXPECT_EQ(break_in_child, rt::dos::break_action::end_program);
    EXPECT_EQ(rt::dos::image().get_break(), rt::dos::break_action::call_routine);

    // Ignoring, unlike a handler, is passed on to the child: the setting is the same before,
    // during and after the run.
    rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_IGNORE);
    process.run_program = [this](const program_request &) -> long {
        break_in_child = rt::dos::image().get_break();
        rt::chdir((directory / "sub").c_str());
        return -8;
    };
    EXPECT_EQ(rt::spawnve("prog.exe", argv.get(), nullptr), -1);
    EXPECT_EQ(rt::error_number, rt::E_INSUFFICIENT_MEMORY);
    EXPECT_EQ(fs::current_path(), directory) << "restored when the run fails too";
    EXPECT_EQ(break_in_child, rt::dos::break_action::ignore);
    EXPECT_EQ(rt::dos::image().get_break(), rt::dos::break_action::ignore);
}

} // namespace
