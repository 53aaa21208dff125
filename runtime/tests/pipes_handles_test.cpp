// Pipes as temporary files and the handle bookkeeping of close, dup, dup2
// and of streams from fdopen.
#include <cstring>
#include <string>

#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"
#include "runtime/tests/process_helper.h"

namespace {

namespace fs = std::filesystem;

class Pipes : public process_test::usual_image_test {
protected:
    // Makes one read call and cuts the buffer to what arrived. End of file (0) and an error (-1)
    // both give an empty string, so a test cannot tell them apart here.
    static std::string read_some(int handle, unsigned count) {
        std::string text(count, '\0');
        int done = rt::read(handle, text.data(), count);
        text.resize(done > 0 ? static_cast<std::size_t>(done) : 0);
        return text;
    }

    // The text must go out in one write. A failed ASSERT leaves only this function; the test that
    // called it carries on.
    static void put(int handle, const char *text) {
        ASSERT_EQ(rt::write(handle, text, static_cast<unsigned>(std::strlen(text))), static_cast<int>(std::strlen(text)));
    }
};

TEST_F(Pipes, FileIsOwnerOnlyAndGoesWithItsLastHandle) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    ASSERT_EQ(pipe_files().size(), 1u);
    // Only the group and other bits are looked at: none of them may be set, whatever the owner
    // has. pipe_files gives names relative to the temporary directory.
    fs::perms permissions = fs::status(temporary / pipe_files()[0]).permissions();
    EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    put(handles[1], "text");
    EXPECT_EQ(rt::close(handles[1]), 0);
    EXPECT_EQ(pipe_files().size(), 1u) << "the read end is still open";
    EXPECT_EQ(read_some(handles[0], 100), "text");
    EXPECT_EQ(rt::close(handles[0]), 0);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Pipes, ReadersStartAgainWhenTheLastWriterCloses) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    put(handles[1], "abc");
    EXPECT_EQ(read_some(handles[0], 2), "ab");
    // The file becomes "abcdef", with the copy writing on from where the first handle stopped. The
    // reader stands at 2, so it gets "cd" while the copy is open. Closing the copy moves it from 4
    // back to 0, and it reads all six characters instead of "ef".
    int copy = rt::dup(handles[1]);
    ASSERT_GE(copy, 0);
    put(copy, "def");
    EXPECT_EQ(rt::close(handles[1]), 0);
    EXPECT_EQ(read_some(handles[0], 2), "cd") << "a write handle is still open";
    EXPECT_EQ(rt::close(copy), 0);
    EXPECT_EQ(read_some(handles[0], 100), "abcdef");
    rt::close(handles[0]);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Pipes, EveryReadHandleStartsAgainOnItsOwn) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    // A plain duplicate shares its file position with the original, so after one full read the
    // other would be at the end. Here both must give the whole text.
    int second = rt::dup(handles[0]);
    put(handles[1], "xyz");
    rt::close(handles[1]);
    EXPECT_EQ(read_some(handles[0], 100), "xyz");
    EXPECT_EQ(read_some(second, 100), "xyz");
    rt::close(handles[0]);
    EXPECT_EQ(pipe_files().size(), 1u);
    rt::close(second);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Pipes, Dup2OntoAPipeHandleClosesItFirst) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    int other = rt::open((directory / "other").c_str(), rt::OPEN_READ_WRITE | rt::OPEN_CREATE);
    ASSERT_GE(other, 0);
    // handles[0] keeps its number but now stands for the plain file, so it no longer counts as a
    // read end of the pipe.
    EXPECT_EQ(rt::dup2(other, handles[0]), handles[0]);
    rt::close(other);
    // The read end is gone: closing the write end now removes the file.
    rt::close(handles[1]);
    EXPECT_TRUE(pipe_files().empty());
    // This closes the plain file; the pipe was already gone.
    rt::close(handles[0]);
}

TEST_F(Pipes, Dup2CopiesThePipeEnd) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    int target = rt::open((directory / "target").c_str(), rt::OPEN_READ_WRITE | rt::OPEN_CREATE);
    ASSERT_GE(target, 0);
    // target lets go of its own file and becomes a second write end. Closing handles[1] is then
    // not the last writer's close, and the reader is not sent back.
    EXPECT_EQ(rt::dup2(handles[1], target), target);
    rt::close(handles[1]);
    put(target, "via target");
    EXPECT_EQ(read_some(handles[0], 3), "via");
    // Any handle number the system hands out is tracked, not only 0 to 19.
    constexpr int HIGH = 300;
    // The reader has taken "via" and stands at 3. It goes on with " ta" as long as HIGH is open,
    // and returns to 0 only when HIGH closes.
    EXPECT_EQ(rt::dup2(target, HIGH), HIGH);
    rt::close(target);
    EXPECT_EQ(read_some(handles[0], 3), " ta") << "a write handle is still open";
    rt::close(HIGH);
    EXPECT_EQ(read_some(handles[0], 100), "via target");
    rt::close(handles[0]);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Pipes, TenAtATime) {
    int handles[10][2];
    for (auto &pair : handles)
        ASSERT_EQ(rt::pipe(pair), 0);
    int eleventh[2];
    // The limit counts pipes, not handles: the eleventh fails although the ten before it are
    // untouched.
    rt::error_number = 0;
    EXPECT_EQ(rt::pipe(eleventh), -1);
    EXPECT_EQ(rt::error_number, rt::E_TOO_MANY_OPEN_FILES);
    // A pipe is free again once both of its ends are closed.
    rt::close(handles[3][0]);
    EXPECT_EQ(rt::pipe(eleventh), -1) << "its write end is still open";
    rt::close(handles[3][1]);
    ASSERT_EQ(rt::pipe(eleventh), 0);
    rt::close(eleventh[0]);
    rt::close(eleventh[1]);
    // Pipe 3 is skipped because both its ends are closed already and its handle numbers may have
    // been given out again since.
    for (int i = 0; i < 10; ++i)
        if (i != 3) {
            rt::close(handles[i][0]);
            rt::close(handles[i][1]);
        }
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Pipes, FilesGoWhenTheProgramEnds) {
    std::string helper = process_test::helper_path();
    // The helper's settings have to be in the list before the environment is built from it.
    // spawnve gets a null environment below, so the child inherits them.
    std::vector<std::string> strings = usual_environment();
    strings.push_back("HELPER_RECORD=" + (directory / "record").string());
    strings.push_back("HELPER_LEAVE_PIPES=1");
    process_test::host_environment image(strings);
    char *argv[] = {helper.data(), nullptr};
    ASSERT_EQ(rt::spawnve(helper.c_str(), argv, nullptr), 0);
    EXPECT_EQ(rt::child_return_code(), 0);
    // The record shows that the helper really ran; without it, an empty directory would prove
    // nothing.
    EXPECT_TRUE(fs::exists(directory / "record"));
    EXPECT_TRUE(pipe_files().empty());
}

} // namespace
