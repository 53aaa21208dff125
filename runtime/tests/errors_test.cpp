// Error texts and the two reporting routines.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "runtime/errors.h"

namespace {

// Numbers 0 and 14 lie inside the table but have no message, so they give "error N". 37 and -1 lie
// just outside its two ends and give an empty string.
TEST(ErrorTexts, TableAndBounds) {
    EXPECT_STREQ(rt::strerror(0), "error 0");
    EXPECT_STREQ(rt::strerror(2), "no such file or directory");
    EXPECT_STREQ(rt::strerror(14), "error 14");
    EXPECT_STREQ(rt::strerror(19), "write protected disk");
    EXPECT_STREQ(rt::strerror(31), "general failure");
    EXPECT_STREQ(rt::strerror(36), "no space left on device");
    EXPECT_STREQ(rt::strerror(37), "");
    EXPECT_STREQ(rt::strerror(-1), "");
}

// Capture has to start before perrorf runs, and the flush moves text still held in the stream to
// the captured output before it is read. The program name is global, so it is cleared for the
// tests that follow.
std::string perrorf_output(int number, const char *name) {
    rt::error_number = number;
    rt::program_name = name;
    testing::internal::CaptureStderr();
    rt::perrorf("input file \"%s\"", "x");
    std::fflush(stderr);
    rt::program_name = nullptr;
    return testing::internal::GetCapturedStderr();
}

std::string perror_output(int number) {
    rt::error_number = number;
    testing::internal::CaptureStderr();
    rt::perror("text");
    return testing::internal::GetCapturedStderr();
}

// For numbers outside the table strerror returns an empty text, so perrorf prints the number
// itself. Without a program name the prefix and its colon are dropped.
TEST(ErrorTexts, Perrorf) {
    EXPECT_EQ(perrorf_output(2, "prog"), "prog: input file \"x\": no such file or directory\n");
    EXPECT_EQ(perrorf_output(2, nullptr), "input file \"x\": no such file or directory\n");
    EXPECT_EQ(perrorf_output(-1, "prog"), "prog: input file \"x\": error -1\n");
    EXPECT_EQ(perrorf_output(37, "prog"), "prog: input file \"x\": error 37\n");
}

// Unlike perrorf, perror gives a fixed text and not the number when the error lies outside the
// table.
TEST(ErrorTexts, Perror) {
    EXPECT_EQ(perror_output(5), "text: access denied\n");
    EXPECT_EQ(perror_output(-1), "text: Unknown error\n");
    EXPECT_EQ(perror_output(36), "text: no space left on device\n");
}

} // namespace

#include "runtime/dos.h"
#include "runtime/dos_simulated.h"
#include "runtime/paths.h"

namespace {

// A call that failed through the critical-error handler reports the
// recorded device error, any other failure its own code.
TEST(ErrorNumbers, CriticalErrorCodeReplacesTheCallsCode) {
    rt::dos::simulated_process process;
    process.environment_block = rt::dos::dos_environment_block({});
    process.extended_error = rt::dos::DOS_FAILED_THROUGH_HANDLER;
    // The recorded code is 21, which is what error_number must hold afterwards in place of the
    // code returned by the open call.
    rt::dos::pending_critical_code = 19 + 2;
    {
        // The simulated image is in force for this block only. The same open repeated after it
        // must give the ordinary code, which shows that the recorded device error does not linger.
        rt::dos::simulated_image image(process);
        EXPECT_EQ(rt::open("/nonexistent/file", rt::OPEN_READ), -1);
        EXPECT_EQ(rt::error_number, 21);
        EXPECT_STREQ(rt::strerror(rt::error_number), "drive not ready");
    }
    EXPECT_EQ(rt::open("/nonexistent/file", rt::OPEN_READ), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
}

TEST(ErrorNumbers, HostErrorsAsDosCodes) {
    // A missing directory within the path is reported as file not found. Path not found is kept
    // for the next case, where a component exists but is a regular file.
    EXPECT_EQ(rt::open("/proc/self/nonexistent-dir/x", rt::OPEN_READ), -1);
    EXPECT_EQ(rt::error_number, rt::E_FILE_NOT_FOUND);
    EXPECT_EQ(rt::open("/etc/passwd/x", rt::OPEN_READ), -1);
    EXPECT_EQ(rt::error_number, rt::E_PATH_NOT_FOUND);
    EXPECT_EQ(rt::creat("/", 0666), -1);     // a directory
    EXPECT_EQ(rt::error_number, rt::E_ACCESS_DENIED);
    EXPECT_EQ(rt::open("/", rt::OPEN_READ), -1) << "a directory is no file";
    EXPECT_EQ(rt::error_number, rt::E_ACCESS_DENIED);
}

} // namespace
