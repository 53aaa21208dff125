// Streams to and from commands: popen, pclose and the run with a redirected
// handle, with real host programs.  The host runs commands side by side
// over real pipes; the simulated DOS image, one at a time over temporary
// files.
#include <cstring>
#include <string>
#include <unistd.h>

#include "runtime/dos_simulated.h"

#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"

namespace {

namespace fs = std::filesystem;
using process_test::host_environment;
using process_test::read_file;

// Fixture for the host image. read_all is public because the FileCommands tests further down,
// which do not derive from this class, call it too.
class Commands : public process_test::usual_image_test {
public:
    // Reads up to end of file and leaves the stream open, so the caller still owes a pclose. The
    // character is kept in an int: in a char, EOF could not be told from the byte 0xFF.
    static std::string read_all(std::FILE *stream) {
        std::string text;
        int c;
        while ((c = std::getc(stream)) != EOF)
            text += static_cast<char>(c);
        return text;
    }

protected:
    std::string file(const char *name) const { return (directory / name).string(); }
};

// The command runs side by side with the reader: the second line is
// written only once the reader has seen the first and says so.
TEST_F(Commands, ReadStreamGetsLinesAsTheyCome) {
    // The shell loop waits for the marker for at most 1000 rounds of 0.01 s, about ten seconds. If
    // popen held the output back until the command had ended, the marker would never appear in
    // time and the second line would be "not seen" instead of a hang.
    std::string marker = file("seen");
    std::string command = "echo first; i=0; while [ ! -e " + marker +
                          " ] && [ $i -lt 1000 ]; do sleep 0.01; i=$((i+1)); done;"
                          " if [ -e " + marker + " ]; then echo second; else echo 'not seen'; fi";
    std::FILE *stream = rt::popen(command.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "first\n");
    // This must come after the first fgets: the file's existence is what lets the command go on to
    // its second line.
    process_test::write_file(marker, "");
    EXPECT_EQ(read_all(stream), "second\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_TRUE(pipe_files().empty()) << "no temporary file";
}

TEST_F(Commands, EndlessCommandEndsWhenTheStreamCloses) {
    // yes writes without end, so popen has to return while it runs, and pclose has to close the
    // reading side before it waits. The command's forced end still counts as 0.
    std::FILE *stream = rt::popen("yes", "r");
    ASSERT_NE(stream, nullptr);
    char line[8];
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "y\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Commands, WriteStreamFeedsTheRunningCommand) {
    std::string output = file("copy");
    std::string command = "cat > " + output;
    std::FILE *stream = rt::popen(command.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    // Without the flush the text would stay in the stream's own buffer and cat would have nothing
    // to copy until pclose.
    std::fputs("pear\n", stream);
    std::fflush(stream);
    // Polls every 10 ms, for about ten seconds at most, since the copy appears at a moment the
    // test cannot know.
    for (int i = 0; i < 1000 && read_file(output) != "pear\n"; ++i)
        ::usleep(10000);
    EXPECT_EQ(read_file(output), "pear\n") << "the command has the text before pclose";
    EXPECT_TRUE(pipe_files().empty());
    // Not flushed here on purpose: pclose has to push this line out before it closes the pipe.
    std::fputs("fig\n", stream);
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_EQ(read_file(output), "pear\nfig\n") << "pclose waits for the command";
}

TEST_F(Commands, ExitCodeIsNotAFailure) {
    // pclose gives 0 for a command that ran, whatever its exit code: 3 in the read direction here,
    // 4 in the write direction below. A caller cannot learn the code from it.
    std::FILE *stream = rt::popen("echo partial; exit 3", "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_all(stream), "partial\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    stream = rt::popen("cat > /dev/null; exit 4", "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(rt::pclose(stream), 0);
}

TEST_F(Commands, WithoutShellTheHostsShellRuns) {
    // For the rest of the test the environment holds PATH alone, so SHELL is unset rather than
    // wrong.
    host_environment no_shell({"PATH=/bin:/usr/bin"});
    std::FILE *stream = rt::popen("echo x", "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_all(stream), "x\n");
    EXPECT_EQ(rt::pclose(stream), 0);
}

TEST_F(Commands, ShellThatCannotRunMeansNoStream) {
    // SHELL names a file that is not there. In both directions popen itself reports this, because
    // the command has to start at once; over temporary files the write direction finds out only at
    // pclose.
    host_environment missing({"SHELL=" + file("missing")});
    // Cleared first, so that the value checked below must come from this popen.
    rt::error_number = 0;
    EXPECT_EQ(rt::popen("echo x", "r"), nullptr);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    EXPECT_EQ(rt::popen("cat", "w"), nullptr);
}

TEST_F(Commands, StandardHandlesComeBack) {
    std::string output = file("out");
    int handle = rt::creat(output.c_str(), 0666);
    ASSERT_GE(handle, 0);
    // The command's output on handle 1 goes to the file behind the given handle. Unlike pclose,
    // the call returns the command's exit code, here 5.
    EXPECT_EQ(rt::run_redirected("echo redirected; exit 5", handle, 1), 5);
    EXPECT_EQ(read_file(output), "redirected\n");
    // A write of zero bytes tests the handle without putting anything into the test's output.
    EXPECT_EQ(rt::write(1, "", 0), 0) << "handle 1 is open again";
    EXPECT_EQ(rt::close(handle), -1) << "the redirected handle was taken over";
}

// The simulated DOS image, whose programs are the host's: its pipes are
// temporary files.
class FileCommands : public process_test::scratch_test {
protected:
    // The base class goes first, as TMPDIR is taken from the scratch directories it provides.
    void SetUp() override {
        scratch_test::SetUp();
        use_environment({"SHELL=/bin/sh", "TMPDIR=" + temporary.string()});
    }
    // The image ends before the base class clears up, while the environment it was started with
    // still applies.
    void TearDown() override {
        image_.reset();
        scratch_test::TearDown();
    }

    // Starts a new image with exactly these strings as its environment; nothing is kept from the
    // previous one. The old image is ended first, before the process data it was built on changes.
    void use_environment(const std::vector<std::string> &strings) {
        image_.reset();
        process_.command_tail = rt::dos::dos_command_tail("");
        process_.environment_block = rt::dos::dos_environment_block(strings);
        // Hands each program to the host and copies its return code at once, so that the simulated
        // process reports the real program's code and not a fixed one.
        process_.run_program = [this](const rt::dos::program_request &request) {
            long result = rt::dos::host_services().load_and_execute(request);
            process_.child_code = rt::dos::host_services().child_return_code();
            return result;
        };
        image_ = std::make_unique<rt::dos::simulated_image>(process_);
    }

    std::string file(const char *name) const { return (directory / name).string(); }

private:
    // Declared ahead of the image, which is built on it: members are destroyed in reverse order,
    // so the process outlives the image.
    rt::dos::simulated_process process_;
    std::unique_ptr<rt::dos::simulated_image> image_;
};

TEST_F(FileCommands, ReadStreamHoldsTheFinishedCommandsOutput) {
    std::string marker = file("finished");
    // The marker is made by the last step, after sort has ended, so finding it right after popen
    // shows that the whole command has run. The doubled backslashes leave \n for the shell's
    // printf to turn into line ends.
    std::string command = "printf 'b\\na\\n' | sort; : > " + marker;
    std::FILE *stream = rt::popen(command.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(fs::exists(marker)) << "the command has finished before the first read";
    EXPECT_EQ(pipe_files().size(), 1u);
    EXPECT_EQ(Commands::read_all(stream), "a\nb\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(FileCommands, WriteStreamsCommandRunsAtPclose) {
    std::string output = file("sorted");
    std::string command = "sort > " + output;
    std::FILE *stream = rt::popen(command.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("pear\napple\n", stream);
    std::fflush(stream);
    EXPECT_FALSE(fs::exists(output)) << "nothing runs before pclose";
    EXPECT_EQ(pipe_files().size(), 1u);
    // Written after the check, yet sorted between the other two lines: the command gets all the
    // text as one input, including what pclose still has to flush.
    std::fputs("fig\n", stream);
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_EQ(read_file(output), "apple\nfig\npear\n");
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(FileCommands, NoShellMeansNoStream) {
    // TMPDIR stays set and only SHELL goes, so the failures below come from the missing shell and
    // not from the temporary file.
    use_environment({"TMPDIR=" + temporary.string()});
    rt::error_number = 0;
    EXPECT_EQ(rt::popen("echo x", "r"), nullptr);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    EXPECT_TRUE(pipe_files().empty());
    // A write stream needs only its temporary file at this point, so popen succeeds. The missing
    // shell shows at pclose, which returns -1, drops the text and still removes the file.
    std::FILE *stream = rt::popen("cat", "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("lost\n", stream);
    EXPECT_EQ(rt::pclose(stream), -1);
    EXPECT_TRUE(pipe_files().empty());
}

} // namespace
