// Signals that end a program (interrupt, termination, hang-up, quit, broken
// pipe): every temporary file the program made goes first, the commands it
// runs get the signal too, and the program ends with the signal.
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/large_stack.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"

namespace {

namespace fs = std::filesystem;

// Death tests run the statement in a copy of this process.
class EndingSignals : public process_test::usual_image_test {
protected:
    static void no_core_file() {
        struct rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
    }

    // Scratch files and a pipe's file, as a program makes them.
    static void make_temporary_files() {
        for (const char *prefix : {"sc", "ed"}) {
            char *name = nullptr;
            if (rt::create_temporary(nullptr, prefix, &name) < 0)
                std::_Exit(3);
            std::free(name);
        }
        int handles[2];
        if (rt::pipe(handles) != 0)
            std::_Exit(4);
    }

    bool temporary_directory_empty() const { return fs::is_empty(temporary); }
};

TEST_F(EndingSignals, TemporaryFilesGoAndTheSignalEndsTheProgram) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        EXPECT_EXIT(
            {
                no_core_file();
                make_temporary_files();
                std::raise(number);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(number), "")
            << "signal " << number;
        EXPECT_TRUE(temporary_directory_empty()) << "signal " << number;
    }
}

// A name the program removed is no longer its own: a file made under it
// later by someone else stays.
TEST_F(EndingSignals, RemovedFilesAreForgotten) {
    EXPECT_EXIT(
        {
            char *name = nullptr;
            if (rt::create_temporary(nullptr, "sc", &name) < 0 || rt::unlink(name) != 0)
                std::_Exit(3);
            process_test::write_file(name, "someone else's");
            std::raise(SIGTERM);
        },
        ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_FALSE(temporary_directory_empty());
}

// A file made exclusively that is not temporary (a new mailbox, a spool
// file) is the user's: an ending signal leaves it, while a lock made the
// same way goes.
TEST_F(EndingSignals, OnlyTemporaryFilesGo) {
    const std::string kept = (temporary / "mailbox").string(), lock = (temporary / "mailbox.lock").string();
    EXPECT_EXIT(
        {
            if (rt::create_new_file(kept.c_str(), false) < 0 || rt::create_new_file(lock.c_str(), true) < 0)
                std::_Exit(3);
            std::raise(SIGHUP);
        },
        ::testing::KilledBySignal(SIGHUP), "");
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(lock));
}

void make_files_and_signal_the_process(int, char **) {
    char *name = nullptr;
    if (rt::create_temporary(nullptr, "sc", &name) < 0)
        std::_Exit(3);
    ::kill(::getpid(), SIGTERM);    // to the process: any thread not holding it back
    for (;;)
        ::pause();
}

TEST_F(EndingSignals, ProgramOnALargeStack) {
    EXPECT_EXIT(rt::run_on_large_stack(make_files_and_signal_the_process, 0, nullptr, 64 << 20),
                ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_TRUE(temporary_directory_empty());
}

// The command reports the signal it gets; the program reads its first line
// so that the report is set up before the signal comes.
TEST_F(EndingSignals, RunningCommandsGetTheSignal) {
    for (auto [number, name] : {std::pair{SIGTERM, "TERM"}, std::pair{SIGINT, "INT"}}) {
        fs::path report = directory / name;
        std::string command = std::string("trap 'echo ended > ") + report.string() + "; exit' " + name +
                              "; echo ready; i=0; while [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done";
        EXPECT_EXIT(
            {
                std::FILE *stream = rt::popen(command.c_str(), "r");
                char line[16];
                if (stream == nullptr || std::fgets(line, sizeof line, stream) == nullptr)
                    std::_Exit(3);
                std::raise(number);
            },
            ::testing::KilledBySignal(number), "");
        for (int i = 0; i < 1000 && process_test::read_file(report) != "ended\n"; ++i)
            ::usleep(10000);
        EXPECT_EQ(process_test::read_file(report), "ended\n") << name;
    }
}

// A signal the program was started with ignored stays ignored.
TEST_F(EndingSignals, IgnoredSignalsStayIgnored) {
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            make_temporary_files();
            std::raise(SIGHUP);
            std::_Exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

} // namespace
