// The grammar of test's expressions, parsed and evaluated in one pass.
#pragma once

#include "testcmd/operators.h"

namespace testcmd {

// Parses from `arguments` (a null-terminated vector) on.  Each routine takes
// an evaluate flag: with it clear the routine parses exactly the same way
// and reports the same syntax errors, but evaluates nothing and its result
// means nothing.  The first syntax error stops everything and is kept.
class expression_parser {
  public:
    explicit expression_parser(char **arguments) : cursor_{arguments} {}

    bool expression(bool evaluate);
    // Reports "expression syntax error" unless every argument was used.
    void expect_end();

    const char *error() const { return error_; }

  private:
    bool conjunction(bool evaluate);
    bool primary(bool evaluate);
    bool simple_test(bool evaluate);
    bool operand_test(bool evaluate);
    bool terminal_test(bool evaluate);
    bool unary_operator_test(int op, bool evaluate);

    // Takes the next token when it is `wanted`; otherwise leaves it.
    bool take(int wanted);
    bool fail(const char *message);

    // Groups nest at most this deep ("expression nested too deeply"), so
    // that no argument list can exhaust the stack.
    static constexpr int kDeepestGroup = 1000;

    token_cursor cursor_;
    const char *error_ = nullptr;
    int group_depth_ = 0;
};

} // namespace testcmd
