// Error texts and the two reporting routines.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "runtime/errors.h"

namespace {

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

TEST(ErrorTexts, Perrorf) {
    EXPECT_EQ(perrorf_output(2, "prog"), "prog: input file \"x\": no such file or directory\n");
    EXPECT_EQ(perrorf_output(2, nullptr), "input file \"x\": no such file or directory\n");
    EXPECT_EQ(perrorf_output(-1, "prog"), "prog: input file \"x\": error -1\n");
    EXPECT_EQ(perrorf_output(37, "prog"), "prog: input file \"x\": error 37\n");
}

TEST(ErrorTexts, Perror) {
    EXPECT_EQ(perror_output(5), "text: access denied\n");
    EXPECT_EQ(perror_output(-1), "text: Unknown error\n");
    EXPECT_EQ(perror_output(36), "text: no space left on device\n");
}

} // namespace
