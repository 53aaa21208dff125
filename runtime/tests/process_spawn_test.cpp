// Running programs on the host: spawnve, spawnvp and system with real host
// programs and with this test binary as a recording child.
#include <string>
#include <vector>

#include "runtime/errors.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"
#include "runtime/tests/process_helper.h"

namespace {

namespace fs = std::filesystem;
using process_test::host_environment;
using process_test::read_file;
using Strings = std::vector<std::string>;
using process_test::vector_of;


// Starts children through spawnve, spawnvp and system and judges each run by its result, by
// child_return_code and error_number, and by what the child leaves in the scratch directory. Two
// kinds of child leave traces there: this test binary, which writes its arguments and environment
// to the record file once HELPER_RECORD is set, and generated shell scripts, which append their
// own path to a log. A test first puts a host_environment in place, since the runtime calls take
// their variables from it, and keeps it alive until the last call is done.
class Spawn : public process_test::scratch_test {
protected:
    void SetUp() override {
        // The base goes first: it creates the directory that the record path is built from.
        scratch_test::SetUp();
        record = (directory / "record").string();
        // The path of the running binary itself. As a child it does its recording while its static
        // variables are initialised and exits there, so it does not run the tests again.
        helper = process_test::helper_path();
    }

    // The usual environment and the helper's record file.
    Strings helper_environment(Strings extra = {}) const {
        // The order matters to callers: SHELL stays at index 0, where one test replaces or erases
        // it, and the extras come last. The recorded environment is compared in this same order.
        Strings strings = usual_environment();
        strings.push_back("HELPER_RECORD=" + record);
        strings.insert(strings.end(), extra.begin(), extra.end());
        return strings;
    }

    // Each helper run truncates the file, so this is the record of the latest run.
    process_test::helper_record recorded() const { return process_test::read_helper_record(record); }

    // An executable shell script that appends its own name to the log.
    void logging_script(const fs::path &path) const {
        // The script appends, so the lines of the log stand in the order the scripts ran. The
        // paths are not quoted inside it; keep spaces and shell characters out of the names.
        process_test::write_file(path, "#!/bin/sh\necho " + path.string() + " >> " + (directory / "log").string() + "\n");
        // write_file leaves the file without execute permission, and the host would refuse to
        // start it.
        fs::permissions(path, fs::perms::owner_all);
    }
    std::string log() const { return read_file(directory / "log"); }

    std::string record;
    std::string helper;
};

TEST_F(Spawn, ArgumentsArriveWhole) {
    host_environment image(helper_environment());
    // Each string would change if a shell or a DOS command tail stood between parent and child:
    // blanks, quotes, an empty argument, a wildcard, a backslash, 130 characters where a DOS tail
    // holds fewer than 128, and a leading '~', which marks argument entries in an environment
    // block.
    Strings arguments = {"argument zero", "a b", "\"quoted\"", "'single'", "", "*.c", "back\\slash",
                         std::string(130, 'x'), "~tilde", "last"};
    // vector_of holds pointers into the strings, so they must outlive it and stay unchanged.
    vector_of argv(arguments);
    ASSERT_EQ(rt::spawnve(helper.c_str(), argv.get(), nullptr), 0);
    // Argument 0 arrives as "argument zero", not as the path of the program: the two are passed
    // separately.
    EXPECT_EQ(recorded().arguments, arguments);
    EXPECT_EQ(rt::child_return_code(), 0);
}

TEST_F(Spawn, ChildGetsTheEnvironmentWithoutArgumentEntries) {
    host_environment image(helper_environment({"X=1"}));
    Strings arguments = {"helper"};
    vector_of argv(arguments);
    ASSERT_EQ(rt::spawnve(helper.c_str(), argv.get(), nullptr), 0);
    // A null environment pointer hands on the image's environment, in its order.
    EXPECT_EQ(recorded().environment, helper_environment({"X=1"}));

    // A given environment replaces the image's completely, so HELPER_RECORD has to be repeated or
    // the child would not act as the helper.
    Strings given = {"HELPER_RECORD=" + record, "~not a variable", "ONLY=this"};
    vector_of envp(given);
    ASSERT_EQ(rt::spawnve(helper.c_str(), argv.get(), envp.get()), 0);
    EXPECT_EQ(recorded().environment, (Strings{"HELPER_RECORD=" + record, "ONLY=this"}));
}

TEST_F(Spawn, ReturnCodes) {
    host_environment image(helper_environment({"HELPER_EXIT=300"}));
    Strings arguments = {"helper"};
    vector_of argv(arguments);
    // The 0 tells that the child ran; its exit code comes from child_return_code.
    ASSERT_EQ(rt::spawnve(helper.c_str(), argv.get(), nullptr), 0);
    // The host keeps 8 bits of an exit status: 300 & 0xFF is 44.
    EXPECT_EQ(rt::child_return_code(), 300 & 0xFF);
    EXPECT_EQ(rt::system("exit 9"), 9);
    EXPECT_EQ(rt::child_return_code(), 9);
    // The shell kills itself with signal 15, which gives 143.
    EXPECT_EQ(rt::system("kill -TERM $$"), 128 + 15) << "killed by a signal, as shells report it";
}

TEST_F(Spawn, ProgramsThatCannotStart) {
    host_environment image(usual_environment());
    process_test::write_file(directory / "plain", "not a program\n");
    // The literal is split because 'E' is a hexadecimal digit and would otherwise be read as part
    // of the \x7f escape.
    process_test::write_file(directory / "noformat", "\x7f" "ELF garbage");
    // With execute permission the file gets past the access check, so its contents are what fails.
    // "plain" is left without it on purpose.
    fs::permissions(directory / "noformat", fs::perms::owner_all);
    struct {
        fs::path path;
        int error;
    } const cases[] = {
        {directory / "missing", rt::E_FILE_NOT_FOUND},
        {directory / "plain" / "below", rt::E_PATH_NOT_FOUND},
        {directory / "plain", rt::E_ACCESS_DENIED},
        {directory / "noformat", rt::E_INVALID_FORMAT},
        {"", rt::E_FILE_NOT_FOUND},
    };
    for (const auto &c : cases) {
        Strings arguments = {"x"};
        vector_of argv(arguments);
        // Cleared so that an error left by the case before cannot pass for this one.
        rt::error_number = 0;
        EXPECT_EQ(rt::spawnve(c.path.c_str(), argv.get(), nullptr), -1) << c.path;
        EXPECT_EQ(rt::error_number, c.error) << c.path;
    }
    // Linux refuses a single argument string of more than 128 KiB, whatever room the whole list
    // has.
    Strings too_long = {"true", std::string(200000, 'a')};
    vector_of argv(too_long);
    EXPECT_EQ(rt::spawnve("/bin/true", argv.get(), nullptr), -1);
    EXPECT_EQ(rt::error_number, rt::E_INVALID_ENVIRONMENT) << "an argument list too long";
}

TEST_F(Spawn, DosProgramNamesFindHostPrograms) {
    host_environment image(usual_environment());
    logging_script(directory / "tool");
    logging_script(directory / "both");
    logging_script(directory / "both.com");
    Strings arguments = {"tool"};
    vector_of argv(arguments);
    // The first three names have no file of their own and fall back to "tool", in either letter
    // case of the extension. "both.com" exists, so it runs rather than "both".
    for (const char *name : {"tool.com", "tool.exe", "tool.EXE", "both.com"})
        EXPECT_EQ(rt::spawnve((directory / name).c_str(), argv.get(), nullptr), 0) << name;
    EXPECT_EQ(log(), (directory / "tool\n").string() + (directory / "tool\n").string() +
                         (directory / "tool\n").string() + (directory / "both.com\n").string());
    // .bat is not dropped from a name, so "tool" does not stand in for it.
    EXPECT_EQ(rt::spawnve((directory / "tool.bat").c_str(), argv.get(), nullptr), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
}

TEST_F(Spawn, PathSearchOrder) {
    fs::create_directories(directory / "d1");
    fs::create_directories(directory / "d2");
    fs::create_directories(directory / "here");
    // The search begins in the current directory. This is state of the whole process, so the test
    // has to move out again at its end.
    fs::current_path(directory / "here");
    // One directory is listed without a closing slash and one with it, so both ways of joining a
    // name are used.
    std::string path = "PATH=" + (directory / "d1").string() + ":" + (directory / "d2/").string();
    host_environment image({path});
    Strings arguments = {"tool"};
    vector_of argv(arguments);

    // Each round adds a script that must win over the earlier ones: d1 comes before d2, then .com
    // before .exe within d1, then the current directory before PATH.
    logging_script(directory / "d2" / "tool");
    logging_script(directory / "d1" / "tool.exe");
    EXPECT_EQ(rt::spawnvp("tool", argv.get()), 0);
    logging_script(directory / "d1" / "tool.com");
    EXPECT_EQ(rt::spawnvp("tool", argv.get()), 0);
    logging_script(directory / "here" / "tool");
    EXPECT_EQ(rt::spawnvp("tool", argv.get()), 0);
    EXPECT_EQ(log(), (directory / "d1/tool.exe\n").string() + (directory / "d1/tool.com\n").string() +
                         (directory / "here/tool\n").string());

    // A three-letter extension is run as it is; a name with a directory
    // part is not looked for on PATH.
    fs::remove(directory / "log");
    // This decoy in the earlier directory would run if .com were added to a name that already has
    // an extension.
    logging_script(directory / "d1" / "run.bat.com");
    logging_script(directory / "d2" / "run.bat");
    EXPECT_EQ(rt::spawnvp("run.bat", argv.get()), 0);
    EXPECT_EQ(log(), (directory / "d2/run.bat\n").string());
    EXPECT_EQ(rt::spawnvp("./run.bat", argv.get()), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);

    // A program that is there but cannot run ends the search.
    process_test::write_file(directory / "d1" / "other.exe", "not executable");
    logging_script(directory / "d2" / "other");
    EXPECT_EQ(rt::spawnvp("other", argv.get()), -1);
    EXPECT_EQ(rt::error_number, rt::E_ACCESS_DENIED);
    // TearDown removes the tree, so the process must not stay inside it.
    fs::current_path(fs::temp_directory_path());
}

TEST_F(Spawn, DefaultPathIsTheHosts) {
    // The image has no PATH, so finding sh depends on the default.
    host_environment image({"HELPER_RECORD=" + record});
    Strings arguments = {"sh", "-c", "exit 6"};
    vector_of argv(arguments);
    ASSERT_EQ(rt::spawnvp("sh", argv.get()), 0);
    EXPECT_EQ(rt::child_return_code(), 6);
}

TEST_F(Spawn, SystemRunsTheShellOrTheCommandInterpreter) {
    {
        Strings strings = helper_environment({"COMSPEC=/nowhere"});
        // Index 0 is the SHELL entry. COMSPEC names a missing program, so success shows that SHELL
        // is preferred.
        strings[0] = "SHELL=" + helper;
        host_environment image(strings);
        EXPECT_EQ(rt::system("echo 'a b' > out"), 0);
        // The command reaches the shell as one argument, with its quotes and redirection
        // untouched.
        EXPECT_EQ(recorded().arguments, (Strings{helper, "-c", "echo 'a b' > out"}));
    }
    {
        Strings strings = helper_environment({"COMSPEC=" + helper});
        strings.erase(strings.begin());     // no SHELL
        host_environment image(strings);
        // Longer than a DOS command tail could carry, yet it must arrive uncut after /c.
        std::string long_command(200, 'c');
        EXPECT_EQ(rt::system(long_command.c_str()), 0);
        EXPECT_EQ(recorded().arguments, (Strings{helper, "/c", long_command}));
    }
}

TEST_F(Spawn, SystemWithARealShell) {
    host_environment image(usual_environment());
    std::string output = (directory / "out").string();
    EXPECT_EQ(rt::system(("printf 'x y\\n' | cat > " + output).c_str()), 0);
    EXPECT_EQ(read_file(output), "x y\n");
    EXPECT_EQ(rt::system("exit 3"), 3);
}

TEST_F(Spawn, SystemShellExistence) {
    {
        host_environment image({"SHELL=/bin/sh"});
        // A null command asks whether there is a shell: 1 for yes, 0 for no.
        EXPECT_EQ(rt::system(nullptr), 1);
    }
    {
        host_environment image({"SHELL=" + (directory / "missing").string()});
        EXPECT_EQ(rt::system(nullptr), 0);
        rt::error_number = 0;
        EXPECT_EQ(rt::system("true"), -1);
        EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    }
    // With neither variable naming a shell the host's standard shell runs
    // the command.
    for (Strings environment : {Strings{"PATH=/bin"}, Strings{"SHELL=", "COMSPEC=", "PATH=/bin"}}) {
        // An empty variable counts the same as an unset one.
        host_environment image(environment);
        EXPECT_EQ(rt::system(nullptr), 1);
        EXPECT_EQ(rt::system("exit 3"), 3);
    }
}

TEST_F(Spawn, DirectoryIsTheSameAfterAChild) {
    host_environment image(usual_environment());
    fs::current_path(directory);
    EXPECT_EQ(rt::system("cd / && exit 0"), 0);
    EXPECT_EQ(fs::current_path(), directory);
    // Leaves the scratch directory before TearDown removes it.
    fs::current_path(fs::temp_directory_path());
}

} // namespace
