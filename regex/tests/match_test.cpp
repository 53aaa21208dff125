// Matching: the first match in the backtracking order, with the positions
// of every group, on every engine (the backtracking matcher, the positions
// engine and the match-only automaton).
#include <gtest/gtest.h>

#include "regex/automaton.h"
#include "regex/tests/test_support.h"

#include <string>

using regex_test::compiled;
using regex_test::run;

namespace {

struct match_case {
    const char *pattern;
    std::string subject;
    const char *expected;  // regex_test::describe of entries 0..count-1
    int count = 1;
    unsigned compile_options = RE_EXTENDED | RE_NEWLINE_OK;
    unsigned exec_options = 0;
};

const match_case cases[] = {
    // The backtracking order, not the longest match.
    {"a|ab", "ab", "0-1"},
    {"ab|a", "ab", "0-2"},
    {"a*", "baaa", "0-0"},
    {"x\\{1,3\\}", "xxx", "0-1"},
    {"x\\{2,\\}", "xxxx", "0-4"},
    {"x\\{2,0\\}", "xxxxx", "0-5"},
    {"x\\{2\\}", "x", "no match"},
    {"x\\{0\\}y", "xy", "1-2"},
    {"ax\\{0,2\\}b", "axxb", "0-4"},
    {"a{2}", "aa a{2}", "3-7"},
    {"(a)(b)\\2\\1", "xabba", "1-5 1-2 2-3", 3},
    {"(a|ab)(c|bcd)(d*)", "abcd", "0-4 0-1 1-4 4-4", 4},
    {"(a+)+b", "aab", "0-3 0-2", 2},
    {"((a)|b)+", "ab", "0-2 1-2 0-1", 3},
    {"(a)|b", "b", "0-1 -", 2},
    {"()x", "x", "0-1 0-0", 2},
    // Anchors and the execution options.
    {"^a", "a", "no match", 1, RE_EXTENDED, RE_NOTBOL},
    {"a$", "a", "no match", 1, RE_EXTENDED, RE_NOTEOL},
    {"^a|b$", "xab", "2-3"},
    {"(^a)", "ba", "no match"},
    {"x^", "x^", "0-2"},
    {"$x", "a$x", "1-3"},
    {"^$", "", "0-0"},
    {"$", "abc", "3-3"},
    {"^?a", "ba", "1-2"},
    // Patterns whose every match ends at the end (read backward).
    {"[ \t]+[0-9]+$", "x 12 y 345", "6-10"},
    {"b$|c$", "abc", "2-3"},
    {"a$", "ab", "no match"},
    {"(^a|b)$", "a", "0-1 0-1", 2},
    {"(^a|b)$", "ca", "no match"},
    {"(^a|b)$", "a", "no match", 1, RE_EXTENDED, RE_NOTBOL},
    {"x*$", "ab", "2-2"},
    {"ab$", "abab", "no match", 1, RE_EXTENDED, RE_NOTEOL},
    // Ordinary repetition characters.
    {"*a", "x*a", "1-3"},
    {"a**", "aa*", "0-3"},
    {"(*a)", "*a", "0-2"},
    {"a|*b", "*b", "0-2"},
    // Bracket expressions and classes.
    {"[]a-]+", "x]a-y", "1-4"},
    {"[a-c-e]+", "abcdef", "0-5"},
    {"[^a-c]", "abcd", "3-4"},
    {"[[:digit:]]+\\.[[:digit:]]+", "v 3.14 x", "2-6"},
    {"[[:alpha:]]+", "12\x82t\x9a!", "2-5"},
    {"[[:upper:]]", "a\x9a", "1-2"},
    {"[[:space:]]", "a\tb", "1-2"},
    {"[[:punct:]]", "ab,", "2-3"},
    {"[[.-.]a]+", "-a-", "0-3"},
    {"[[=a=]]", "ba", "1-2"},
    {"[\\]", "a\\", "1-2"},
    // The dot, .* and the search optimisations.
    {".*x", std::string(300, 'a'), "no match"},
    {".*x", "aaxbbx", "0-6"},
    {".*$", "abc", "0-3"},
    {"a.*", "xabc", "1-4"},
    {"(.*)x", "axbx", "0-4 0-3", 2},
    {"abc", "ababc", "2-5"},
    {"\\.", "a.b", "1-2"},
    {"\\n", "n", "0-1"},
    {"a\nb", "a\nb", "0-3"},
    // Separators: one byte of a set, or the longest run of them; and the
    // patterns just past that shape (anchors, a lazy interval, groups).
    {"[ ]+", "a  b ", "1-3"},
    {"[,:]", "a:,b", "1-2"},
    {"a|e", "xyez", "2-3"},
    {"[^a]+", "aabca", "2-4"},
    {".+", "ab", "0-2"},
    {"x+", "abc", "no match"},
    {"^a|b", "cab", "2-3"},
    {"a$|b", "ab", "1-2"},
    {"x\\{1,\\}", "axxx", "1-4"},
    {"(a)+", "baa", "1-3 2-3", 2},
    {"(a)+", "baa", "1-3 -", 2, RE_EXTENDED | RE_NOSUB},
    // Case-insensitive matching.
    {"aB", "xAb", "1-3", 1, RE_EXTENDED | RE_ICASE},
    {"[a-c]+", "xABc", "1-4", 1, RE_EXTENDED | RE_ICASE},
    // The whole subject.
    {"a|ab", "ab", "0-2", 1, RE_EXTENDED | RE_WHOLE},
    {"b", "ab", "no match", 1, RE_EXTENDED | RE_WHOLE},
    // Basic syntax: \( \) groups, | + ? ordinary.
    {"\\(a\\)\\1", "aa", "0-2 0-1", 2, 0},
    {"a|b", "a|b", "0-3", 1, 0},
    {"a+?", "a+?", "0-3", 1, 0},
    {"(a)", "(a)", "0-3", 1, 0},
    {"a^", "a^", "0-2", 1, 0},
    // Groups recording no positions; a digit after a backslash is a digit.
    {"(a)\\1", "a1", "0-2 -", 2, RE_EXTENDED | RE_NOSUB},
    // Loops far longer than the original stack of 256 entries.
    {"(ab)*", [] { std::string s; for (int i = 0; i < 200; ++i) s += "ab"; return s; }(), "0-400 398-400", 2},
    {"^[a-z]*$", std::string(300, 'q'), "0-300"},
};

TEST(Match, EveryEngineFindsTheFirstMatchOfTheBacktrackingOrder) {
    for (const match_case &c : cases) {
        compiled expression(c.pattern, c.compile_options);
        ASSERT_EQ(expression.code, RE_OK) << c.pattern;
        SCOPED_TRACE(std::string("pattern /") + c.pattern + "/ on \"" + c.subject.substr(0, 40) + "\"");
        for (re_engine_choice engine : regex_test::engines)
            EXPECT_EQ(run(expression.record, c.subject, c.count, c.exec_options, engine), c.expected)
                << regex_test::engine_name(engine);
        int found = re_matches_n(&expression.record, c.subject.data(), c.subject.size(), c.exec_options);
        EXPECT_EQ(found == RE_OK, std::string(c.expected) != "no match");
    }
}

// The search for where a match may start reads sixteen bytes at a time
// and the last block overlaps the one before; a match must be found at
// every offset of subjects around those sizes, among decoys that begin
// like a match and do not go on.
TEST(Match, SkippingFindsAMatchAtEveryOffset) {
    struct skip_case {
        const char *pattern;
        const char *match;
        const char *decoys;
        int pairs;  // pairs of first bytes the search uses (0: another search)
        unsigned options = RE_EXTENDED;
    };
    const skip_case skip_cases[] = {
        {"err(or)?|warn", "warn", "e w ew re wa", 2},
        {"a[bc]d", "acd", "a ba ab", 2},
        {"xy|zy|xq|zq", "zq", "x z yx qz", 4},
        {"eR", "Er", "E e ", 4, RE_EXTENDED | RE_ICASE},
        {"ab|cd|ef|gh|ij", "ij", "a c e g i", 0},  // more pairs than the search holds
        {"ab?", "a", "b", 0},                       // a match may be one byte long
        {"a$|bc", "bc", "b a", 0},                  // or end after one byte
    };
    for (const skip_case &c : skip_cases) {
        compiled expression(c.pattern, c.options);
        ASSERT_EQ(expression.code, RE_OK) << c.pattern;
        ASSERT_TRUE(expression.record.engine);
        EXPECT_EQ(expression.record.engine->pair_count, c.pairs) << c.pattern;
        for (size_t length = 0; length <= 40; ++length) {
            std::string filler;
            while (filler.size() < length) filler += c.decoys;
            filler.resize(length);
            SCOPED_TRACE(std::string("pattern /") + c.pattern + "/ on \"" + filler + "\"");
            for (size_t at = 0; at <= length; ++at) {
                std::string subject = filler.substr(0, at) + c.match + filler.substr(at);
                std::string expected = run(expression.record, subject, 1, 0, re_engine_choice::reference);
                ASSERT_NE(expected, "no match");
                for (re_engine_choice engine : regex_test::engines)
                    ASSERT_EQ(run(expression.record, subject, 1, 0, engine), expected) << at;
                ASSERT_EQ(re_matches_n(&expression.record, subject.data(), subject.size(), 0), RE_OK) << at;
            }
            ASSERT_EQ(re_matches_n(&expression.record, filler.data(), filler.size(), 0),
                      run(expression.record, filler, 1, 0, re_engine_choice::reference) == "no match"
                          ? RE_NOMATCH
                          : RE_OK);
        }
    }
}

// Which patterns take the separators' search (the table above checks
// that both sides of the choice give the backtracking order's result).
TEST(Match, SeparatorsAreRecognisedByTheirShape) {
    using run = re_engine::byte_run;
    const struct {
        const char *pattern;
        run expected;
    } shapes[] = {
        {"[,:]", run::one},  {"a|[be]", run::one},  {".", run::one},      {"[ ]+", run::longest},
        {" +", run::longest}, {"x\\{1,\\}", run::longest}, {"x\\{1,3\\}", run::none}, {"a|ab", run::none},
        {"^a|b", run::none},  {"a$|b", run::none},  {"(a)+", run::none},  {"a*", run::none},
        {"ab+", run::none},
    };
    for (const auto &shape : shapes) {
        compiled expression(shape.pattern);
        ASSERT_EQ(expression.code, RE_OK) << shape.pattern;
        EXPECT_EQ(expression.record.engine->run, shape.expected) << shape.pattern;
    }
}

TEST(Match, NulTerminatedEntriesAgreeWithLengthForms) {
    compiled expression("b+");
    re_position positions[2];
    EXPECT_EQ(re_execute(&expression.record, "abbc", 2, positions, 0), RE_OK);
    EXPECT_EQ(positions[0].start, positions[0].end - 2);
    EXPECT_EQ(positions[1].start, nullptr);
    EXPECT_EQ(re_matches(&expression.record, "abbc", 0), RE_OK);
    EXPECT_EQ(re_matches(&expression.record, "ac", 0), RE_NOMATCH);
    EXPECT_EQ(expression.record.error, RE_NOMATCH);
}

TEST(Match, NullPositionsUseAPrivateArraySoBackReferencesWork) {
    compiled expression("(a)\\1");
    EXPECT_EQ(re_execute(&expression.record, "xaa", 0, nullptr, 0), RE_OK);
    EXPECT_EQ(re_matches(&expression.record, "xaa", 0), RE_OK);
}

// A back-reference works whatever number of entries the caller asks for;
// one to a group that took no part fails only its own path.
TEST(Match, BackReferencesWorkWithFewEntriesAndUnsetGroups) {
    compiled expression("(a)\\1");
    re_position positions[1];
    EXPECT_EQ(re_execute(&expression.record, "xaa", 1, positions, 0), RE_OK);
    EXPECT_EQ(positions[0].end - positions[0].start, 2);
    EXPECT_EQ(re_execute(&expression.record, "aa", 0, positions, 0), RE_OK);
    compiled unset("(a)x|b\\1|c");
    EXPECT_EQ(run(unset.record, "bc", 2, 0, re_engine_choice::automatic), "1-2 -");
}

TEST(Match, NullSubjectGivesInternalError) {
    compiled expression("(a)\\1");
    re_position positions[1];
    EXPECT_EQ(re_execute(&expression.record, nullptr, 1, positions, 0), RE_INTERNAL);
    EXPECT_EQ(re_matches(&expression.record, nullptr, 0), RE_INTERNAL);
    EXPECT_EQ(expression.record.error, RE_INTERNAL);
}

TEST(Match, ExhaustedBacktrackingBoundGivesInternalError) {
    compiled expression("(a|a)*\\1b");
    re_backtrack_limits old = re_set_backtrack_limits({1u << 20, 100000});
    std::string subject(40, 'a');
    EXPECT_EQ(re_matches_n(&expression.record, subject.data(), subject.size(), 0), RE_INTERNAL);
    re_set_backtrack_limits({64, old.max_steps});
    std::string long_run(100, 'a');
    compiled loop("(a)*\\1x");
    EXPECT_EQ(re_matches_n(&loop.record, long_run.data(), long_run.size(), 0), RE_INTERNAL);
    re_set_backtrack_limits(old);
}

TEST(Match, ExponentialPatternsWithoutBackReferencesRunFast) {
    compiled expression("(a|a)*b");
    std::string subject(5000, 'a');
    EXPECT_EQ(re_matches_n(&expression.record, subject.data(), subject.size(), 0), RE_NOMATCH);
    for (re_engine_choice engine : {re_engine_choice::breadth_first, re_engine_choice::short_subject}) {
        EXPECT_EQ(run(expression.record, subject, 2, 0, engine), "no match");
        EXPECT_EQ(run(expression.record, subject + "b", 2, 0, engine), "0-5001 4999-5000");
    }
}

}  // namespace
