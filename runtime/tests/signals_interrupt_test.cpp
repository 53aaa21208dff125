// The interrupt signal on the host's SIGINT: dispositions, the one-shot
// handler, and breaks while a child runs.
#include <csetjmp>
#include <csignal>
#include <string>

#include "runtime/process.h"
#include "runtime/tests/process_fixture.h"

namespace {

using process_test::host_environment;

// Raises SIGINT in this process and from child shells and checks what rt::signal has made of it.
// The handlers report through two counters that SetUp clears; the disposition belongs to the whole
// process, so TearDown sets the default again for the next test. The value rt::signal returns, the
// disposition before the call, is how the tests look at the current state.
int delivered = 0;
int delivered_number = 0;

// std::raise returns after the handler has run, so plain integers can be checked on the next line.
void count_interrupt(int number) {
    ++delivered;
    delivered_number = number;
}

// Serves by its address alone, as a handler distinct from count_interrupt.
void other_handler(int) {}

class Interrupt : public ::testing::Test {
protected:
    void SetUp() override {
        delivered = 0;
        delivered_number = 0;
    }
    void TearDown() override { rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT); }
};

TEST_F(Interrupt, HandlerRunsOnceUntilSetAgain) {
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt), rt::SIGNAL_DEFAULT);
    std::raise(SIGINT);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(delivered_number, 2);
    std::raise(SIGINT);     // ignored: the process goes on
    std::raise(SIGINT);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt), rt::SIGNAL_DEFAULT)
        << "a delivered handler is back to default";
    std::raise(SIGINT);
    EXPECT_EQ(delivered, 2);
}

TEST_F(Interrupt, PreviousDispositionComesFromTheBreakVector) {
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_IGNORE), rt::SIGNAL_DEFAULT);
    std::raise(SIGINT);
    // Unlike a handler, the ignoring disposition is not used up by the signal just raised.
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt), rt::SIGNAL_IGNORE);
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, other_handler), count_interrupt);
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT), other_handler);
    EXPECT_EQ(delivered, 0);
}

TEST_F(Interrupt, DefaultEndsTheProgram) {
    // The statement runs in a separate process, so the signal does not end the tests. A default
    // set by a call is deadly, whereas the default reported after a delivered handler lets further
    // interrupts pass.
    EXPECT_EXIT(
        {
            rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt);
            rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT);
            std::raise(SIGINT);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

TEST_F(Interrupt, OtherNumbersKeepATableEntry) {
    EXPECT_EQ(rt::signal(0, count_interrupt), rt::SIGNAL_DEFAULT);
    EXPECT_EQ(rt::signal(20, count_interrupt), rt::SIGNAL_DEFAULT);
    EXPECT_EQ(rt::signal(20, rt::SIGNAL_IGNORE), rt::SIGNAL_DEFAULT) << "nothing is stored for 20";
    // With no entry for 20 there is nothing to raise, hence -1; 15 has one, and raising it gives 0
    // whether it is handled, default or ignored.
    EXPECT_EQ(rt::raise(20), -1);
    EXPECT_EQ(rt::signal(15, count_interrupt), rt::SIGNAL_DEFAULT);
    EXPECT_EQ(rt::raise(15), 0);
    EXPECT_EQ(delivered_number, 15);
    EXPECT_EQ(rt::raise(15), 0);
    EXPECT_EQ(delivered, 1) << "delivered once, then default";
    EXPECT_EQ(rt::signal(15, rt::SIGNAL_IGNORE), rt::SIGNAL_DEFAULT);
    EXPECT_EQ(rt::raise(15), 0);
    EXPECT_EQ(delivered, 1);
    // TearDown resets the interrupt alone, so this entry is put back here.
    rt::signal(15, rt::SIGNAL_DEFAULT);
}

std::jmp_buf command_loop;

void resume_command_loop(int) { std::longjmp(command_loop, 1); }

// A handler may leave by a non-local jump (back to a command loop); the
// interrupt is not left blocked by that.
TEST_F(Interrupt, HandlerMayJumpOut) {
    // Volatile because it changes between setjmp and longjmp; an ordinary local would have an
    // indeterminate value after the jump.
    volatile int resumed = 0;
    if (setjmp(command_loop) != 0)
        resumed = resumed + 1;
    // Runs twice: resumed goes from 0 to 1 to 2, each time by a jump out of the handler. The
    // second interrupt would not arrive if the first jump had left SIGINT blocked.
    if (resumed < 2) {
        rt::signal(rt::SIGNAL_INTERRUPT, resume_command_loop);
        std::raise(SIGINT);
    }
    EXPECT_EQ(resumed, 2);
    rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt);
    std::raise(SIGINT);
    EXPECT_EQ(delivered, 1);
}

// The child sends the break to this process and to itself, as the
// interrupt key does to every program in the foreground.
constexpr const char *BREAK_FROM_CHILD = "kill -INT $PPID; kill -INT $$; echo survived";

TEST_F(Interrupt, BreakDuringAChildEndsTheChild) {
    host_environment image({"SHELL=/bin/sh"});
    rt::signal(rt::SIGNAL_INTERRUPT, count_interrupt);
    // $PPID is this process, the shell's parent, and $$ the shell. The shell dies before its echo,
    // which gives 128 + 2 = 130.
    EXPECT_EQ(rt::system(BREAK_FROM_CHILD), 128 + SIGINT);
    EXPECT_EQ(delivered, 0) << "the break was the child's";
    std::raise(SIGINT);
    EXPECT_EQ(delivered, 1) << "the handler is in place again after the child";

    rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT);
    EXPECT_EQ(rt::system(BREAK_FROM_CHILD), 128 + SIGINT) << "this process survives with the default too";
}

TEST_F(Interrupt, IgnoredBreaksAreIgnoredByTheChild) {
    host_environment image({"SHELL=/bin/sh"});
    rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_IGNORE);
    // An ignored signal stays ignored across exec, so the shell outlives its own kill and reaches
    // the echo.
    std::FILE *stream = rt::popen(BREAK_FROM_CHILD, "r");
    ASSERT_NE(stream, nullptr);
    char line[32] = "";
    EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "survived\n");
    EXPECT_EQ(rt::pclose(stream), 0);
    // The ignoring disposition must also be back in this process once the child is closed.
    EXPECT_EQ(rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_DEFAULT), rt::SIGNAL_IGNORE);
}

} // namespace
