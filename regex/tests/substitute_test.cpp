// substitute: template expansion, every match or only the k-th, empty
// matches, the anchor after the first match, and the buffer's growth.
#include <gtest/gtest.h>

#include "regex/tests/test_support.h"

#include <cstdlib>
#include <string>

using regex_test::compiled;

namespace {

// The result code is not stored, because the test derives it from replacements: RE_NOMATCH for 0,
// RE_OK otherwise.
struct substitute_case {
    const char *pattern;
    const char *replacement;
    std::string subject;
    int selector;  // 0: every match; k: the k-th
    const char *expected;
    int replacements;
};

// Empty matches count too: "b*" on "abc" matches empty before "a", then "b", then empty before "c"
// and at the end, giving "-a--c-" and 4. A group that took no part expands to nothing, so the
// second match of "(a)(b)?" on "ab a" gives "<aa>". A backslash ending the template stands for
// itself.
const substitute_case cases[] = {
    {"x*", "-", "abc", 0, "-a-b-c-", 4},
    {"b", "[&]", "abc", 1, "a[b]c", 1},
    {"b", "\\&", "abc", 1, "a&c", 1},
    {"^x", "y", "xxx", 0, "yxx", 1},
    {"x", "y", "xxx", 2, "xyx", 1},
    {"x", "y", "xxx", 4, "xxx", 0},
    {"q", "y", "xxx", 0, "xxx", 0},
    {"(a)(b)?", "<\\2\\1\\0>", "ab a", 0, "<baab> <aa>", 2},
    {"a", "\\\\\\n", "bab", 0, "b\\nb", 1},
    {"a", "x\\", "bab", 0, "bx\\b", 1},
    {"$", "!", "ab", 0, "ab!", 1},
    {"b*", "-", "abc", 0, "-a--c-", 4},
    {"", "-", "", 0, "-", 1},
    {"(a)\\1", "<&>", "aaaab", 0, "<aa><aa>b", 2},
};

TEST(Substitute, ReplacesMatchesWithTheExpandedTemplate) {
    for (const substitute_case &c : cases) {
        compiled expression(c.pattern);
        ASSERT_EQ(expression.code, RE_OK) << c.pattern;
        std::string expected = std::to_string(c.replacements ? RE_OK : RE_NOMATCH) + ":" +
                               std::to_string(c.replacements) + ":" + c.expected;
        // The last argument starts the buffer at 4 bytes, less than results such as "-a-b-c-"
        // need, so growth is exercised on each engine here as well.
        for (re_engine_choice engine : regex_test::engines)
            EXPECT_EQ(regex_test::substituted(expression.record, c.replacement, c.subject, c.selector, engine, 4),
                      expected)
                << "/" << c.pattern << "/ " << regex_test::engine_name(engine);
    }
}

TEST(Substitute, GrowsTheBufferForLongResults) {
    compiled expression("a");
    std::string subject(5000, 'a');
    char *result = nullptr;
    // Zero selects every match. The count comes back in the same 16-bit variable, which the 5000
    // replacements fit.
    int16_t count = 0;
    ASSERT_EQ(substitute(&expression.record, "<&&>", subject.c_str(), &result, 256, &count), RE_OK);
    // Each "a" becomes the four characters "<aa>", so 5000 of them make 20000, far beyond the
    // initial 256.
    EXPECT_EQ(std::string(result).size(), 20000u);
    EXPECT_EQ(count, 5000);
    free(result);
}

// A search that gives up (the backtracking bound) ends the substitution
// as no further match would: the matches before it are replaced, the
// rest of the subject is copied.
TEST(Substitute, ASearchThatGivesUpEndsTheSubstitution) {
    // Each "a" can be matched in two ways, so 40 of them with no "b" after them offer far more
    // paths than the 100000 steps allowed. In "aab" the loop takes one "a", \1 the other, and the
    // match succeeds before the long run is searched.
    compiled expression("(a|a)*\\1b");
    re_backtrack_limits old = re_set_backtrack_limits({1u << 20, 100000});
    const std::string rest(40, 'a');
    EXPECT_EQ(regex_test::substituted(expression.record, "x", rest, 0, re_engine_choice::automatic), "1:0:" + rest);
    EXPECT_EQ(regex_test::substituted(expression.record, "x", "aab" + rest, 0, re_engine_choice::automatic),
              "0:1:x" + rest);
    // The limits outlast this test. The checks above are EXPECT, which carry on after a failure,
    // so this line is still reached; an ASSERT could return before it.
    re_set_backtrack_limits(old);
}

TEST(Substitute, NullArgumentsAreInternalErrors) {
    compiled expression("a");
    char *result = nullptr;
    int16_t count = 0;
    EXPECT_EQ(substitute(nullptr, "x", "a", &result, 256, &count), RE_INTERNAL);
    EXPECT_EQ(substitute(&expression.record, nullptr, "a", &result, 256, &count), RE_INTERNAL);
    EXPECT_EQ(substitute(&expression.record, "x", nullptr, &result, 256, &count), RE_INTERNAL);
    // The first call had no record to store an error in; this one comes from the calls that did.
    EXPECT_EQ(expression.record.error, RE_INTERNAL);
    EXPECT_EQ(result, nullptr);
}

}  // namespace
