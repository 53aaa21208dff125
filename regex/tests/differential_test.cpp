// The fast engines against the reference: over many generated patterns and
// subjects, the backtracking matcher and the linear-time engines must agree
// on match or no match, on the positions of every group and on the results
// of substitute.  REGEX_DIFFERENTIAL_PATTERNS sets the number of patterns
// (default 4000) and REGEX_DIFFERENTIAL_SEED the seed, for longer runs.
#include <gtest/gtest.h>

#include "regex/tests/test_support.h"

#include <cstdlib>
#include <random>
#include <string>

using regex_test::compiled;
using regex_test::run;

namespace {

// Writes patterns by mutual recursion: alternation calls sequence, sequence calls piece, and piece
// calls alternation again for a group, with a depth one lower. Starting from 3, groups nest at
// most three deep. Patterns, subjects and the test's own choices draw from the same random_, so
// adding, removing or reordering a draw changes every later case of a given seed.
class pattern_generator {
public:
    explicit pattern_generator(uint32_t seed) : random_(seed) {}

    std::string pattern() { return alternation(3); }

    // Mostly short subjects (where most patterns match or fail in several
    // ways); some longer than the sixteen-byte blocks the search skips by.
    std::string subject() {
        std::string text;
        int length = pick(4) == 0 ? pick(48) : pick(14);
        // Index 7 is the literal's terminating NUL, so a subject can hold NUL bytes. run passes
        // the length and searches all of it; substituted passes c_str() and works on the part
        // before the first NUL.
        for (int i = 0; i < length; ++i) text += "aabbcxA("[pick(8)];
        return text;
    }

    // Gives 0 to n - 1; n must be positive. The standard fixes the output of mt19937, so the plain
    // remainder repeats the same cases for a seed on any platform, which a library distribution
    // would not promise.
    int pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

private:
    std::mt19937 random_;
    int groups_ = 0;

    std::string alternation(int depth) {
        std::string text = sequence(depth);
        while (pick(4) == 0) text += "|" + sequence(depth);
        return text;
    }

    std::string sequence(int depth) {
        std::string text;
        int pieces = 1 + pick(4);
        for (int i = 0; i < pieces; ++i) text += piece(depth);
        return text;
    }

    std::string piece(int depth) {
        static const char *const single_atoms[] = {"a", "b", "c", ".", "[ab]", "[^a]", "ab", "x"};
        static const char *const repetitions[] = {"*", "+", "?", "\\{2\\}", "\\{0,2\\}", "\\{1,\\}", "\\{1,3\\}"};
        // Of twelve kinds, 0 to 6 take a listed atom, 7 and 8 a group, 9 an anchor, and 10 a
        // back-reference one time in eight. What remains, including 7 and 8 at depth 0, becomes a
        // plain "a", which ends the recursion.
        int kind = pick(12);
        std::string atom;
        bool single = true;
        if (kind < 7) {
            atom = single_atoms[pick(8)];
            single = atom != "ab";
        } else if (kind < 9 && depth > 0) {
            ++groups_;
            atom = "(" + alternation(depth - 1) + ")";
            single = false;
        } else if (kind == 9) {
            atom = pick(2) ? "^" : "$";
        } else if (kind == 10 && pick(8) == 0) {
            // The number is drawn without regard to the groups written so far; the test skips any
            // pattern that does not compile.
            atom = "\\" + std::to_string(1 + pick(2));
            single = false;
        } else {
            atom = "a";
        }
        if (pick(3) == 0) {
            const char *repetition = repetitions[pick(7)];
            // Intervals follow only atoms still marked single. After "ab", a group or a
            // back-reference the interval is swapped for a star, so "ab" with \{2\} becomes "ab*".
            if (repetition[0] == '\\' && !single) repetition = "*";
            atom += repetition;
        }
        return atom;
    }
};

int environment_number(const char *name, int fallback) {
    const char *value = getenv(name);
    // An unset or empty variable gives the fallback. Text that is no number gives 0 through atoi,
    // and 0 patterns fail the mix checks at the end of the test.
    return value && *value ? atoi(value) : fallback;
}

TEST(Differential, FastEnginesAgreeWithTheBacktrackingMatcher) {
    const uint32_t seed = static_cast<uint32_t>(environment_number("REGEX_DIFFERENTIAL_SEED", 20261221));
    const int patterns = environment_number("REGEX_DIFFERENTIAL_PATTERNS", 4000);
    pattern_generator generator(seed);
    int compiled_count = 0, compared = 0, matched = 0;
    for (int n = 0; n < patterns; ++n) {
        static const unsigned option_choices[] = {RE_EXTENDED, RE_EXTENDED, RE_EXTENDED, RE_EXTENDED | RE_ICASE,
                                                  RE_EXTENDED | RE_WHOLE, RE_EXTENDED | RE_NOSUB, 0};
        std::string pattern = generator.pattern();
        unsigned compile_options = option_choices[generator.pick(7)];
        compiled expression(pattern.c_str(), compile_options);
        if (expression.code != RE_OK) continue;
        ++compiled_count;
        for (int s = 0; s < 12; ++s) {
            std::string subject = generator.subject();
            unsigned options = generator.pick(6) == 0 ? RE_NOTBOL : 0;
            SCOPED_TRACE("seed " + std::to_string(seed) + " pattern /" + pattern + "/ compiled with " +
                         std::to_string(compile_options) + " subject \"" + subject + "\" options " +
                         std::to_string(options));
            std::string expected = run(expression.record, subject, 10, options, re_engine_choice::reference);
            if (expected == "error 14") continue;
            ++compared;
            matched += expected != "no match";
            int selector = generator.pick(3);
            // A later search past the first match may exhaust the bound,
            // which ends the reference's substitution early.
            size_t exhausted = re_backtrack_exhaustions();
            std::string expected_text = regex_test::substituted(expression.record, "<&\\1>", subject, selector,
                                                                re_engine_choice::reference);
            const bool compare_text = re_backtrack_exhaustions() == exhausted;
            for (re_engine_choice engine : regex_test::engines) {
                SCOPED_TRACE(regex_test::engine_name(engine));
                ASSERT_EQ(run(expression.record, subject, 10, options, engine), expected);
                if (compare_text) {
                    ASSERT_EQ(regex_test::substituted(expression.record, "<&\\1>", subject, selector, engine),
                              expected_text);
                }
            }
            int found = re_matches_n(&expression.record, subject.data(), subject.size(), options);
            ASSERT_EQ(found == RE_OK, expected != "no match");
            // The whole match alone, as match() and the field splitter ask.
            std::string expected_whole = run(expression.record, subject, 1, options, re_engine_choice::reference);
            if (expected_whole == "error 14") continue;
            for (re_engine_choice engine : {re_engine_choice::whole_match_automata, re_engine_choice::automatic}) {
                SCOPED_TRACE(std::string("whole match, ") + regex_test::engine_name(engine));
                ASSERT_EQ(run(expression.record, subject, 1, options, engine), expected_whole);
            }
        }
    }
    RecordProperty("compiled", compiled_count);
    RecordProperty("compared", compared);
    RecordProperty("matched", matched);
    // The generator must keep producing a useful mix.
    EXPECT_GT(compiled_count, patterns / 3);
    EXPECT_GT(matched, compared / 5);
    EXPECT_LT(matched, compared);
}

// Patterns whose every match ends at the end of the subject, asked for the
// whole match only (as match() and sub() ask): the automatic choice reads
// them backward from the end.
TEST(Differential, MatchesEndingAtTheEndAgreeWithTheBacktrackingMatcher) {
    pattern_generator generator(20270102);
    int compared = 0, matched = 0;
    for (int n = 0; n < 2000; ++n) {
        std::string pattern = generator.pattern();
        if (generator.pick(2)) pattern = "(" + pattern + ")";
        pattern += "$";
        compiled expression(pattern.c_str(), RE_EXTENDED);
        if (expression.code != RE_OK) continue;
        for (int s = 0; s < 8; ++s) {
            std::string subject = generator.subject();
            unsigned options = generator.pick(6) == 0 ? RE_NOTBOL : generator.pick(8) == 0 ? RE_NOTEOL : 0;
            SCOPED_TRACE("pattern /" + pattern + "/ subject \"" + subject + "\" options " + std::to_string(options));
            for (int count : {1, 10}) {
                std::string expected = run(expression.record, subject, count, options, re_engine_choice::reference);
                if (expected == "error 14") continue;
                ++compared;
                matched += expected != "no match";
                ASSERT_EQ(run(expression.record, subject, count, options, re_engine_choice::automatic), expected);
            }
        }
    }
    EXPECT_GT(matched, compared / 10);
    EXPECT_LT(matched, compared);
}

}  // namespace
