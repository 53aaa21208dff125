// substitute_into on every engine against substitute (its wrapper) on the
// reference engine: the same text and count (the automatic choice takes
// the plain-text paths), the result added after what the output already
// holds, and a subject with NUL bytes.
#include <gtest/gtest.h>

#include "regex/substitute_into.h"
#include "regex/tests/test_support.h"

#include <cstdlib>
#include <string>

using regex_test::compiled;

namespace {

// Holds no expected text: the test takes it from substitute on the reference engine, so a new row
// needs only its inputs.
struct into_case {
    const char *pattern;
    const char *replacement;
    const char *subject;
    int selector;
};

// Plain patterns replaced by text of their own length (overwritten in the
// copy), of another length, or by a template; patterns with operators.
const into_case cases[] = {
    {"a", "A", "banana", 0},     {"a", "A", "banana", 2},   {"a", "A", "banana", 4},
    {"an", "NA", "banana", 0},   {"an", "N", "banana", 0},  {"an", "<&>", "banana", 1},
    {"an", "\\1x", "banana", 0}, {"a", "", "aaa", 0},       {"q", "Q", "banana", 0},
    {"x*", "-", "abc", 0},       {"b*", "-", "abc", 0},     {"(a)(n)?", "\\2\\1", "banana", 0},
    {"^b", "B", "bb", 0},        {"a$", "!", "banana", 0},  {"", "-", "", 0},
    {"a", "x\\", "bab", 0},      {"[an]+", "#", "banana bandana", 2},
};

// Returns "code:count:text" in the form of regex_test::substituted, so that the two strings can be
// compared directly. The prefix is checked here and cut off first.
std::string substituted_into(re_compiled &record, const char *replacement, const std::string &subject,
                             int selector, re_engine_choice engine) {
    re_output out;
    const std::string before = "kept:";
    out.data = static_cast<char *>(malloc(before.size()));
    // Size equals used, so the buffer starts full and adding even one byte has to enlarge it while
    // keeping the prefix.
    out.size = out.used = before.size();
    before.copy(out.data, before.size());
    // Goes in as the selector and comes back as the number of replacements.
    int count = selector;
    re_choose_engine(engine);
    int code = substitute_into(&record, replacement, subject.data(), subject.size(), out, &count);
    // The choice outlives the call, so it is put back before anything else runs.
    re_choose_engine(re_engine_choice::automatic);
    std::string text(out.data, out.used);
    // The terminating NUL lies just past the text and is not counted in used.
    EXPECT_EQ(out.data[out.used], '\0');
    free(out.data);
    EXPECT_EQ(text.substr(0, before.size()), before);
    return std::to_string(code) + ":" + std::to_string(count) + ":" + text.substr(before.size());
}

TEST(SubstituteInto, AgreesWithSubstituteOnEveryEngine) {
    for (const into_case &c : cases) {
        compiled expression(c.pattern);
        ASSERT_EQ(expression.code, RE_OK) << c.pattern;
        // For "a" to "A" on "banana", selector 2 gives "0:1:banAna"; selector 4 finds no fourth
        // match and gives "1:0:banana".
        std::string expected = regex_test::substituted(expression.record, c.replacement, c.subject, c.selector,
                                                       re_engine_choice::reference);
        for (re_engine_choice engine : regex_test::engines)
            EXPECT_EQ(substituted_into(expression.record, c.replacement, c.subject, c.selector, engine), expected)
                << "/" << c.pattern << "/ " << c.replacement << " on " << c.subject << ", "
                << regex_test::engine_name(engine);
    }
}

TEST(SubstituteInto, ANulInsideTheSubjectIsAnOrdinaryByte) {
    // The explicit length keeps all five bytes; built from the literal alone, the string would end
    // at the NUL and hold just "a".
    const std::string subject("a\0b a", 5);
    // One pattern is plain text and the other has an operator. As the subject has no "q", both
    // must give the same result: two replacements and seven bytes, the NUL still in place.
    for (const char *pattern : {"a", "a|q"}) {
        compiled expression(pattern);
        EXPECT_EQ(substituted_into(expression.record, "XY", subject, 0, re_engine_choice::automatic),
                  "0:2:" + std::string("XY\0b XY", 7))
            << pattern;
    }
}

TEST(SubstituteInto, NullArgumentsAreRefused) {
    compiled expression("a");
    re_output out;
    int count = 0;
    EXPECT_EQ(substitute_into(nullptr, "x", "a", 1, out, &count), RE_INTERNAL);
    EXPECT_EQ(substitute_into(&expression.record, nullptr, "a", 1, out, &count), RE_INTERNAL);
    EXPECT_EQ(substitute_into(&expression.record, "x", nullptr, 1, out, &count), RE_INTERNAL);
    // Still null after three refusals: none of them allocated output, so there is nothing to free.
    EXPECT_EQ(out.data, nullptr);
}

}  // namespace
