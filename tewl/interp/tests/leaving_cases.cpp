// Leaving a record, a call or the program early: next and exit from inside
// calls, built-in arguments and texts under construction unwind every
// frame (the sanitizer build's leak check sees any text left behind), and
// the calls' bindings are restored for the next record.
#include "tewl/interp/tests/tewl_case.h"

namespace {

using tewl_test::Case;

// A 2000-byte operand: longer than the local buffers of print, printf and
// concatenation, so that their texts are on the heap when the call leaves.
#define LONG_TEXT "BEGIN { s = sprintf(\"%2000s\", \"x\") } "

TEST(TewlLeaving, NextFromInsideCalls) {
    const Case cases[] = {
        {"printf with a long operand", "function f() { next } " LONG_TEXT "{ printf \"%s%s\\n\", s, f() } END { print NR }",
         "3\n", "a\nb\nc\n"},
        {"concatenation with a long operand", "function f() { next } " LONG_TEXT "{ t = s f(); print \"no\" } END { print NR }",
         "3\n", "a\nb\nc\n"},
        {"inside a built-in's argument", "function f() { if (NR % 2) next; return \"k\" } " LONG_TEXT
         "{ print length(substr(s f(), 1990)) }", "12\n12\n", "1\n2\n3\n4\n"},
        {"from a nested call in a pattern", "function g() { next } function f(x) { return g() } f(1) { print \"no\" } "
         "END { print NR }", "2\n", "a\nb\n"},
        // The parameters of the calls left are bound afresh by the next
        // record: a local array starts empty, a scalar argument is a copy.
        {"bindings are restored", "function f(x, local,  k, n) { local[NR] = 1; x = 9; if (NR < 3) next; for (k in local) n++; return n } "
         "{ y = 1; n = f(y) } END { print n, y }", "1 1\n", "a\nb\nc\n"},
        // A call that is a statement of its own passes next on as a
        // completion code; one inside an expression unwinds.
        {"from calls that are statements, nested and in loops",
         "function g() { if (NR % 2) next } function f(  k) { for (k in A) { while (1) { g(); break } } } "
         "BEGIN { A[1] } { f(); print \"even\", NR }", "even 2\neven 4\n", "a\nb\nc\nd\n"},
        {"a statement call inside an expression call",
         "function g() { next } function f() { g(); return 1 } { x = f(); print \"no\" } END { print NR }", "2\n", "a\nb\n"},
        {"the for-in of a call left by next",
         "function f(  k, n) { for (k in A) { n++; if (NR == 1) next }; return n } BEGIN { A[1]; A[2] } { print f() }",
         "2\n", "a\nb\n"},
        {"print already written stays", "function f() { next } { print $0, f() } END { print \"end\" }",
         "a b end\n", "a\nb\n"},
    };
    tewl_test::expect_cases(cases);
}

TEST(TewlLeaving, ExitFromInsideCalls) {
    const Case cases[] = {
        {"exit in a call runs END with its status", "function f() { exit 3 } " LONG_TEXT
         "{ printf \"%s%s\", s, f() } END { print \"end\", NR }", "end 1\n", "a\nb\n", {}, "", 3},
        {"exit in BEGIN inside a concatenation", "function f() { exit 4 } BEGIN { s = sprintf(\"%2000s\", \"x\"); t = s f() } "
         "END { print \"end\" }", "end\n", "", {}, "", 4},
        {"exit in END leaves END", "function f() { exit 5 } END { print \"a\"; x = f(); print \"b\" }", "a\n", "", {}, "", 5},
        {"exit in a call during END", "function f() { exit } " LONG_TEXT "END { printf \"%s%s\", s, f(); print \"no\" }", "",
         "", {}, "", 0},
    };
    tewl_test::expect_cases(cases);
}

} // namespace
