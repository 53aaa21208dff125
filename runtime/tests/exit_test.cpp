// rt::exit: the status a program ends with when its last output is flushed.
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "runtime/startup.h"

namespace {

void print_to_full_device_and_exit(int status) {
    int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, 1);
    std::printf("value\n");
    rt::exit(status);
}

TEST(Exit, OutputThatCannotBeFlushedFailsASuccessfulRun) {
    EXPECT_EXIT(print_to_full_device_and_exit(0), testing::ExitedWithCode(1), "");
}

TEST(Exit, AFailureStatusIsKept) {
    EXPECT_EXIT(print_to_full_device_and_exit(3), testing::ExitedWithCode(3), "");
}

TEST(Exit, FlushedOutputKeepsTheStatus) {
    EXPECT_EXIT(rt::exit(0), testing::ExitedWithCode(0), "");
}

} // namespace
