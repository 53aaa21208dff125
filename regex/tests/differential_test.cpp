// The fast engines against the reference: over many generated patterns and
// subjects, the backtracking matcher and the linear-time engines must agree
// on match or no match, on the positions of every group and on the results
// of substitute.  REGEX_DIFFERENTIAL_PATTERNS sets the number of patterns
// (default 3000) and REGEX_DIFFERENTIAL_SEED the seed, for longer runs.
#include <gtest/gtest.h>

#include "regex/tests/test_support.h"

#include <cstdlib>
#include <random>
#include <string>

using regex_test::compiled;

namespace {

class pattern_generator {
public:
    explicit pattern_generator(uint32_t seed) : random_(seed) {}

    std::string pattern() { return alternation(3); }

    std::string subject() {
        std::string text;
        int length = pick(14);
        for (int i = 0; i < length; ++i) text += "aabbcx"[pick(6)];
        return text;
    }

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
            atom = "\\" + std::to_string(1 + pick(2));
            single = false;
        } else {
            atom = "a";
        }
        if (pick(3) == 0) {
            const char *repetition = repetitions[pick(7)];
            if (repetition[0] == '\\' && !single) repetition = "*";
            atom += repetition;
        }
        return atom;
    }
};

int environment_number(const char *name, int fallback) {
    const char *value = getenv(name);
    return value && *value ? atoi(value) : fallback;
}

std::string positions_of(re_compiled &record, const std::string &subject, unsigned options, bool reference) {
    return regex_test::run(record, subject, 10, options, reference);
}

std::string substituted(re_compiled &record, const std::string &subject, int selector, bool reference) {
    char *result = nullptr;
    int16_t count = static_cast<int16_t>(selector);
    re_use_reference_engine(reference);
    int code = substitute(&record, "<&\\1>", subject.c_str(), &result, 8, &count);
    re_use_reference_engine(false);
    std::string text = std::to_string(code) + ":" + std::to_string(count) + ":" + (result ? result : "");
    free(result);
    return text;
}

TEST(Differential, FastEnginesAgreeWithTheBacktrackingMatcher) {
    const uint32_t seed = static_cast<uint32_t>(environment_number("REGEX_DIFFERENTIAL_SEED", 20261221));
    const int patterns = environment_number("REGEX_DIFFERENTIAL_PATTERNS", 3000);
    pattern_generator generator(seed);
    int compiled_count = 0, compared = 0, matched = 0;
    for (int n = 0; n < patterns; ++n) {
        std::string pattern = generator.pattern();
        compiled expression(pattern.c_str());
        if (expression.code != RE_OK) continue;
        ++compiled_count;
        for (int s = 0; s < 12; ++s) {
            std::string subject = generator.subject();
            unsigned options = generator.pick(6) == 0 ? RE_NOTBOL : 0;
            SCOPED_TRACE("seed " + std::to_string(seed) + " pattern /" + pattern + "/ subject \"" + subject +
                         "\" options " + std::to_string(options));
            std::string expected = positions_of(expression.record, subject, options, true);
            if (expected == "error 14") continue;
            ++compared;
            matched += expected != "no match";
            ASSERT_EQ(positions_of(expression.record, subject, options, false), expected);
            int found = re_matches_n(&expression.record, subject.data(), subject.size(), options);
            ASSERT_EQ(found == RE_OK, expected != "no match");
            int selector = generator.pick(3);
            ASSERT_EQ(substituted(expression.record, subject, selector, false),
                      substituted(expression.record, subject, selector, true));
        }
    }
    // The generator must keep producing a useful mix.
    EXPECT_GT(compiled_count, patterns / 3);
    EXPECT_GT(matched, compared / 5);
    EXPECT_LT(matched, compared);
}

}  // namespace
