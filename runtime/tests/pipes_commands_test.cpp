// Streams to and from commands: popen, pclose and the run with a redirected
// handle, with real host programs.
#include <cstring>
#include <string>

#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"

namespace {

namespace fs = std::filesystem;
using process_test::host_environment;
using process_test::read_file;

class Commands : public process_test::usual_image_test {
protected:
    static std::string read_all(std::FILE *stream) {
        std::string text;
        int c;
        while ((c = std::getc(stream)) != EOF)
            text += static_cast<char>(c);
        return text;
    }

    std::string file(const char *name) const { return (directory / name).string(); }
};

TEST_F(Commands, ReadStreamHoldsTheFinishedCommandsOutput) {
    std::string marker = file("finished");
    std::string command = "printf 'b\\na\\n' | sort; : > " + marker;
    std::FILE *stream = rt::popen(command.c_str(), "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(fs::exists(marker)) << "the command has finished before the first read";
    EXPECT_EQ(pipe_files().size(), 1u);
    EXPECT_EQ(read_all(stream), "a\nb\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Commands, WriteStreamsCommandRunsAtPclose) {
    std::string output = file("sorted");
    std::string command = "sort > " + output;
    std::FILE *stream = rt::popen(command.c_str(), "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("pear\napple\n", stream);
    std::fflush(stream);
    EXPECT_FALSE(fs::exists(output)) << "nothing runs before pclose";
    std::fputs("fig\n", stream);
    EXPECT_EQ(rt::pclose(stream), 0);
    EXPECT_EQ(read_file(output), "apple\nfig\npear\n");
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Commands, ExitCodeIsNotAFailure) {
    std::FILE *stream = rt::popen("echo partial; exit 3", "r");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(read_all(stream), "partial\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    stream = rt::popen("cat > /dev/null; exit 4", "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(rt::pclose(stream), 0);
}

TEST_F(Commands, NoShellMeansNoStream) {
    host_environment no_shell({"TMPDIR=" + temporary.string()});
    rt::error_number = 0;
    EXPECT_EQ(rt::popen("echo x", "r"), nullptr);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    EXPECT_TRUE(pipe_files().empty());
    std::FILE *stream = rt::popen("cat", "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("lost\n", stream);
    EXPECT_EQ(rt::pclose(stream), -1);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Commands, StandardHandlesComeBack) {
    std::string output = file("out");
    int handle = rt::creat(output.c_str(), 0666);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(rt::run_redirected("echo redirected; exit 5", handle, 1), 5);
    EXPECT_EQ(read_file(output), "redirected\n");
    EXPECT_EQ(rt::write(1, "", 0), 0) << "handle 1 is open again";
    EXPECT_EQ(rt::close(handle), -1) << "the redirected handle was taken over";
}

} // namespace
