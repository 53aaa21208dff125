// Compilation: every error code the compiler raises, the texts of all
// codes, and the release of storage.
#include <gtest/gtest.h>

#include "regex/automaton.h"
#include "regex/program.h"
#include "regex/tests/test_support.h"

#include <string>

using regex_test::compiled;

namespace {

// Compiles small patterns and checks what the compiler leaves behind: the code returned and
// stored, the storage after failure and release, the node chain, the backward program and the
// shared sets. A table drives the error-code checks, while the shape tests walk the nodes from the
// record's program pointer. Those walks use ASSERT on a node's kind before most operand reads,
// because the operand is a union whose valid member depends on the kind.
constexpr unsigned ere = RE_EXTENDED | RE_NEWLINE_OK;

struct compile_case {
    const char *pattern;
    int expected;
    // Rows without a third value get extended syntax with newlines allowed; RE_EXTENDED alone
    // makes a newline an error, and 0 makes \( and \) the grouping operators.
    unsigned options = ere;
};

// Neighbouring rows mark where a rule stops: (a)\1* compiles but (a*)\1* does not, since its group
// can match nothing, and a\{1,2000\} fits alone but not twice in one pattern.
const compile_case cases[] = {
    {"[[.ab.]]", RE_ECOLLATE},
    {"[[=.]", RE_EBRACK},
    {"[[==]]", RE_ECOLLATE},
    {"ab\\", RE_EESCAPE},
    {"a\nb", RE_ENEWLINE, RE_EXTENDED},
    {"[\n]", RE_ENEWLINE, RE_EXTENDED},
    {"a\nb", RE_OK},
    {"\\2(a)", RE_ESUBREG},
    {"(a\\1)", RE_ESUBREG},
    {"(a)\\2", RE_ESUBREG},
    {"[abc", RE_EBRACK},
    {"[[:alpha:]", RE_EBRACK},
    {"[[:alpha", RE_EBRACK},
    {"(a", RE_EPAREN},
    {"a)", RE_EPAREN},
    {"\\(a", RE_EPAREN, 0},
    {"a\\)", RE_EPAREN, 0},
    {"a\\{2", RE_EBRACE},
    {"a\\{2,3", RE_EBRACE},
    {"a\\{x\\}", RE_EBRACE},
    {"[z-a]", RE_ERANGE},
    {"[[:alpha:]-z]", RE_ERANGE},
    {"[a-[:digit:]]", RE_ERANGE},
    {"(a*)*", RE_BADRPT},
    {"^*", RE_BADRPT},
    {"(^)+", RE_BADRPT},
    {"()*", RE_BADRPT},
    {"(a|)*", RE_BADRPT},
    {"(a)\\1*", RE_OK},
    {"(a*)\\1*", RE_BADRPT},
    {"a\\{3,2\\}", RE_BADRPT},
    {"(ab)\\{2\\}", RE_BADRPT},
    {"(a)\\1\\{2\\}", RE_BADRPT},
    {"^\\{2\\}", RE_BADRPT},
    {"[[:foo:]]", RE_ECTYPE},
    {"^?", RE_OK},
    {"a**", RE_OK},
    {"*a", RE_OK},
    {"a{2}", RE_OK},
    {"(a|b)(c|d)\\2\\1", RE_OK},
    {"a\\{99999999999\\}", RE_ESPACE},
    {"a\\{1,2000\\}b\\{1,2000\\}", RE_ESPACE},
    {"a\\{1,2000\\}", RE_OK},
    {"", RE_OK},
    {"()", RE_OK},
    {"a||b", RE_OK},
};

TEST(Compile, EachErrorCodeComesFromItsPattern) {
    for (const compile_case &c : cases) {
        re_compiled record{};
        int code = re_compile(&record, c.pattern, c.options);
        EXPECT_EQ(code, c.expected) << "/" << c.pattern << "/";
        EXPECT_EQ(record.error, c.expected);
        // Looked at before re_free, which nulls storage itself and would hide a block left over
        // from a failed compile.
        if (code != RE_OK) {
            EXPECT_EQ(record.storage, nullptr) << "storage kept after an error";
        }
        // Called for failed compiles too, so releasing a record that owns no storage has to work.
        re_free(&record);
        EXPECT_EQ(record.storage, nullptr);
    }
}

TEST(Compile, NullPatternIsAnInternalError) {
    re_compiled record{};
    EXPECT_EQ(re_compile(&record, nullptr, ere), RE_INTERNAL);
    // With no record to store the error in, the return value is the only report.
    EXPECT_EQ(re_compile(nullptr, "a", ere), RE_INTERNAL);
}

TEST(Compile, DeepNestingAndTooManyGroupsAreRefused) {
    // None of these parentheses is closed, yet the answer is RE_ESPACE and not RE_EPAREN: the
    // nesting limit has to stop the compiler before it reaches the end of the pattern.
    std::string deep(100000, '(');
    compiled nested(deep.c_str());
    EXPECT_EQ(nested.code, RE_ESPACE);
    std::string groups;
    for (int i = 0; i < 33000; ++i) groups += "()";  // beyond the group counter (and the node bound)
    compiled many(groups.c_str());
    EXPECT_EQ(many.code, RE_ESPACE);
    // Guards the other side of the limit: 200 levels must still compile.
    std::string fine = std::string(200, '(') + "a" + std::string(200, ')');
    compiled shallow(fine.c_str());
    EXPECT_EQ(shallow.code, RE_OK);
}

TEST(Compile, ErrorTextsFollowTheTable) {
    // Indexed by error code, so the order must follow the enum from RE_OK (0) to RE_INTERNAL (14);
    // a new code in that range needs its text here, or the loop reads the wrong entry or past the
    // array.
    const char *texts[] = {"success", "failed to match", "invalid collation element",
                           "trailing \\ in pattern", "newline found before end of pattern",
                           "more than 9 \\( \\) pairs", "number in \\[0-9] invalid",
                           "[ ] inbalance or syntax error", "( ) inbalance", "\\{ \\} inbalance",
                           "invalid endpoint in range", "out of memory", "invalid repetition",
                           "invalid character class type", "internal error"};
    re_compiled record{};
    for (int code = 0; code <= RE_INTERNAL; ++code) {
        record.error = static_cast<int16_t>(code);
        EXPECT_STREQ(re_error_text(&record), texts[code]);
    }
    // 15 and -1 lie just outside the table at either end, and must give the fallback text instead
    // of being used as an index.
    record.error = 15;
    EXPECT_STREQ(re_error_text(&record), "unknown regex error");
    record.error = -1;
    EXPECT_STREQ(re_error_text(&record), "unknown regex error");
    EXPECT_STREQ(re_error_text(nullptr), "out of memory");
}

// The program follows the documented shape: characters merged into
// strings, the search turned into a search for the first character.
TEST(Compile, ProgramShape) {
    // The star binds to c alone, so c cannot join the string before it: the merged text is "ab",
    // and a, which every match begins with, becomes the search character.
    compiled literal("abc*d");
    const re_node *node = literal.record.program;
    ASSERT_EQ(node->kind, R_SEARCH_FOR);
    EXPECT_EQ(node->operand.chars[0], 'a');
    node = node->next;
    ASSERT_EQ(node->kind, R_OPEN);
    node = node->next;
    ASSERT_EQ(node->kind, R_STRING);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(node->operand.text + 1), node->operand.text[0]), "ab");
    // A match can begin only at the start of the subject, so no search node precedes the group.
    compiled anchored("^a");
    EXPECT_EQ(anchored.record.program->kind, R_OPEN);
    // The leading dot accepts any character, so the outer search stays R_SEARCH; the x after the
    // star is known, which turns the repeated dot into R_ANY_TO.
    compiled any_to(".*x");
    EXPECT_EQ(any_to.record.program->kind, R_SEARCH);
    EXPECT_EQ(any_to.record.program->next->next->operand.branch->kind, R_ANY_TO);
    // A string node keeps its length in one byte, so 300 characters split into nodes of 255 and
    // 45.
    std::string long_text(300, 'q');
    compiled run(long_text.c_str());
    const re_node *first = run.record.program->next->next;
    ASSERT_EQ(first->kind, R_STRING);
    EXPECT_EQ(first->operand.text[0], 255);
    EXPECT_EQ(first->next->operand.text[0], 45);
}

// Searches whose every match ends at the end of the subject get the
// backward program; others do not.
TEST(Compile, BackwardProgramOnlyWhenEveryMatchEndsAtTheEnd) {
    for (const char *pattern : {"x$", "[0-9]+$", "a$|b$", "(^a|b)$"}) {
        compiled expression(pattern);
        EXPECT_NE(expression.record.engine->reversed, nullptr) << pattern;
    }
    // "a$|b" can end early through b, and "(a$)?" can match nothing at any position; "^x$" does
    // end at the end, but its start is fixed, so there is nothing to search for.
    for (const char *pattern : {"x", "(^)", "^x$", "a$|b", "x$y", "(a$)?"}) {
        compiled expression(pattern);
        EXPECT_EQ(expression.record.engine->reversed, nullptr) << pattern;
    }
}

TEST(Compile, IdenticalSetsAreShared) {
    compiled one("[a-z]x");
    compiled two("y[a-z]");
    // Two steps pass the search and the group opening; the second pattern needs a third to pass
    // its y.
    const re_node *set_one = one.record.program->next->next;
    const re_node *set_two = two.record.program->next->next->next;
    ASSERT_EQ(set_one->kind, R_SET);
    ASSERT_EQ(set_two->kind, R_SET);
    // Compares addresses, not members: both records must point at one entry, and both must still
    // be alive here, as releasing the last reference frees it.
    EXPECT_EQ(set_one->operand.set, set_two->operand.set);
    // A lower bound, since the list is process-wide and other live expressions may hold the same
    // set.
    EXPECT_GE(set_one->operand.set->references, 2u);
}

}  // namespace
