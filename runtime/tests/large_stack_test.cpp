// A program's work on a reserved stack: it gets its arguments, can use far
// more stack than the host gives a process by default, and what it leaves
// behind is there when the call returns.
#include <cstring>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include "runtime/large_stack.h"

namespace {

constexpr unsigned long RESERVE = 1ul << 30;
constexpr int FRAME = 4096;

int levels_reached;
int arguments_seen;
const char *first_argument;

// Each level holds a page of its own, so that 64 MB of levels cannot fit in
// the default 8 MB stack.
[[gnu::noinline]] int descend(int level) {
    volatile char page[FRAME];
    std::memset(const_cast<char *>(page), level & 0x7f, sizeof page);
    int below = level > 0 ? descend(level - 1) : 0;
    return below + (page[level % FRAME] == (level & 0x7f));
}

void deep_work(int argc, char **argv) {
    arguments_seen = argc;
    first_argument = argv[0];
    levels_reached = descend(64 << 20 >> 12);
}

TEST(LargeStack, HoldsFarMoreThanTheDefaultStack) {
    struct rlimit stack;
    ASSERT_EQ(getrlimit(RLIMIT_STACK, &stack), 0);
    if (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur >= (64ul << 20))
        GTEST_SKIP() << "the default stack here holds 64 MB already";
    char name[] = "deep";
    char *argv[] = {name, nullptr};
    rt::run_on_large_stack(deep_work, 1, argv, RESERVE);
    EXPECT_EQ(arguments_seen, 1);
    EXPECT_EQ(first_argument, name);
    EXPECT_EQ(levels_reached, (64 << 20 >> 12) + 1);
}

// Two calls in a row: the first one's stack is given back and a second one
// is made.
TEST(LargeStack, RunsAgainAfterReturning) {
    char name[] = "again";
    char *argv[] = {name, nullptr};
    for (int round = 0; round < 2; ++round) {
        levels_reached = 0;
        rt::run_on_large_stack(deep_work, 1, argv, RESERVE);
        EXPECT_EQ(levels_reached, (64 << 20 >> 12) + 1);
    }
}

} // namespace
