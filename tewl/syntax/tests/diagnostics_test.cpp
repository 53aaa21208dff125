// The run-time form of diagnostics and the printable form of characters.
#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "tewl/syntax/tests/front_fixture.h"

using namespace front_test;

namespace {

// Checks how characters are made printable and how a diagnostic names its location during a run
// and while program text is read. The location tests set the interpreter's global state by hand,
// provoke an error and compare the captured text. fresh_front_end must come first, because it
// installs the hook that turns a fatal exit into an exception capture_stderr can catch.
TEST(Diagnostics, PrintableChar) {
    struct {
        int code;
        const char *text;
    } cases[] = {{1, "^A"}, {27, "^["}, {0, "^@"}, {31, "^_"}, {'\t', "\t"}, {' ', " "},
                 {'~', "~"}, {127, "\\177"}, {128, "\\200"}, {255, "\\377"}};
    for (const auto &c : cases)
        EXPECT_STREQ(printable_char(c.code), c.text) << c.code;
}

TEST(Diagnostics, RunTimeLocations) {
    fresh_front_end();
    running = true;
    cell *node = make_node(DIV, nullptr, nullptr);
    node->line = 7;
    current_node = node;
    assigncell(var_NR, make_int(12));
    bool failed;
    auto report = [&] { return capture_stderr([] { report_error("division (/ or %%) by zero"); }, failed); };
    EXPECT_EQ(report(), "tewl: line 7 (NR=12): division (/ or %) by zero\n");
    EXPECT_TRUE(failed);
    // The record number is shown unsigned, so -1 appears as 4294967295.
    assigncell(var_NR, make_int(-1));
    EXPECT_EQ(report(), "tewl: line 7 (NR=4294967295): division (/ or %) by zero\n");
    phase = BEGIN;
    EXPECT_EQ(report(), "tewl: line 7 (BEGIN): division (/ or %) by zero\n");
    phase = END;
    // Without a current node the line is given as 0.
    current_node = nullptr;
    EXPECT_EQ(report(), "tewl: line 0 (END): division (/ or %) by zero\n");

    rt::error_number = 2;
    std::string expected = std::string("tewl: line 0 (END): cannot close: ") + rt::strerror(2) + "\n";
    EXPECT_EQ(capture_stderr([] { report_syserror("cannot close"); }, failed), expected);
    // Puts the globals back so that later tests do not start in a running END phase.
    phase = 0;
    running = false;
    reset_symbol_table();
}

TEST(Diagnostics, MessageEndingInNewline) {
    fresh_front_end();
    set_program_text("x");
    next_token();
    bool failed;
    EXPECT_EQ(capture_stderr([] { report_error("syntax error \"%s\" in /%s/\n", "e", "p"); }, failed),
              "tewl: syntax error \"e\" in /p/\n  Context is:\n>>>\tx\t<<<\n");
    reset_symbol_table();
}

} // namespace
