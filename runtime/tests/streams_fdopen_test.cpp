// C streams on runtime handles: reads, writes, seeks and appends through the
// handle, and a close that keeps the pipe bookkeeping.
#include <cstdio>
#include <string>

#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"

namespace {

class Streams : public process_test::usual_image_test {};

// No rt::close is called here, so the empty pipe_files() at the end shows that fclose alone
// reached the runtime for both ends.
TEST_F(Streams, CloseGoesThroughTheRuntime) {
    int handles[2];
    ASSERT_EQ(rt::pipe(handles), 0);
    std::FILE *writer = rt::fdopen(handles[1], "w");
    ASSERT_NE(writer, nullptr);
    std::fputs("line one\nline two\n", writer);
    std::FILE *reader = rt::fdopen(handles[0], "r");
    ASSERT_NE(reader, nullptr);
    // Closing flushes what fputs left in the stream's buffer, so the text is in the pipe before
    // fgets asks for it.
    EXPECT_EQ(std::fclose(writer), 0);
    char line[64];
    ASSERT_NE(std::fgets(line, sizeof line, reader), nullptr);
    EXPECT_STREQ(line, "line one\n");
    EXPECT_EQ(std::fclose(reader), 0);
    EXPECT_TRUE(pipe_files().empty());
}

TEST_F(Streams, OnFiles) {
    std::string name = (directory / "file").string();
    int handle = rt::creat(name.c_str(), 0666);
    ASSERT_GE(handle, 0);
    std::FILE *stream = rt::fdopen(handle, "w");
    ASSERT_NE(stream, nullptr);
    std::fprintf(stream, "%d %s\n", 42, "written");
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(process_test::read_file(name), "42 written\n");

    stream = rt::fdopen(rt::open(name.c_str(), rt::OPEN_READ_WRITE), "r+");
    ASSERT_NE(stream, nullptr);
    // In "42 written\n" the word starts at offset 3, after two digits and a blank.
    EXPECT_EQ(std::fseek(stream, 3, SEEK_SET), 0);
    char word[16];
    ASSERT_EQ(std::fscanf(stream, "%15s", word), 1);
    EXPECT_STREQ(word, "written");
    // The word has 7 letters, so 3 + 7 = 10; the newline that ended the scan still counts as
    // unread.
    EXPECT_EQ(std::ftell(stream), 10);
    std::fclose(stream);

    // The handle is opened without a seek, so mode "a" has to move to the end itself. Writing from
    // offset 0 would leave "more\nitten\n".
    stream = rt::fdopen(rt::open(name.c_str(), rt::OPEN_WRITE), "a");
    ASSERT_NE(stream, nullptr);
    std::fputs("more\n", stream);
    std::fclose(stream);
    EXPECT_EQ(process_test::read_file(name), "42 written\nmore\n");
}

TEST_F(Streams, Errors) {
    rt::error_number = 0;
    EXPECT_EQ(rt::fdopen(-1, "r"), nullptr);
    EXPECT_NE(rt::error_number, 0);
    int handle = rt::creat((directory / "file").c_str(), 0666);
    EXPECT_EQ(rt::fdopen(handle, "q"), nullptr);
    EXPECT_EQ(rt::fdopen(handle, ""), nullptr);
    // A refused mode must leave the handle open and with the caller: the first close succeeds, and
    // only the second finds it invalid.
    EXPECT_EQ(rt::close(handle), 0);
    EXPECT_EQ(rt::close(handle), -1);
    EXPECT_EQ(rt::error_number, rt::E_INVALID_HANDLE);
}

// put_text copies into the buffer when the text fits and takes the
// library's write otherwise; either way the bytes arrive whole and in order.
TEST_F(Streams, PutTextThroughEveryBufferMode) {
    const int modes[] = {_IOFBF, _IOLBF, _IONBF};
    for (int mode : modes) {
        std::string name = (directory / ("put" + std::to_string(mode))).string();
        std::FILE *stream = rt::fdopen(rt::creat(name.c_str(), 0666), "w");
        ASSERT_NE(stream, nullptr);
        char buffer[16];
        // setvbuf has to come before other use of the stream. The buffer is local to the loop
        // body, so the fclose below must run before it goes out of scope.
        std::setvbuf(stream, mode == _IONBF ? nullptr : buffer, mode, sizeof buffer);
        std::string expected;
        for (std::size_t count : {0, 1, 5, 9, 16, 40, 3, 0, 15}) {
            std::string text(count, static_cast<char>('a' + count % 26));
            // Odd counts gain a newline, so 15 gives 16 bytes, exactly the buffer size. Even
            // counts end without one, which leaves an unfinished line in line-buffered mode.
            text += count % 2 ? "\n" : "";
            rt::put_text(stream, text.data(), text.size());
            expected += text;
        }
        // These are 32 bytes, twice the buffer size, so single-byte writes also meet a full
        // buffer.
        for (char byte : std::string("single bytes past a full buffer\n")) {   // one byte takes no copy call
            rt::put_text(stream, &byte, 1);
            expected += byte;
        }
        EXPECT_EQ(std::fclose(stream), 0);
        EXPECT_EQ(process_test::read_file(name), expected) << "mode " << mode;
    }
}

} // namespace
