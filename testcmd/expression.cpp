/*
 * Evaluates an expression by recursive descent: or-lists are made of and-lists, and-lists of
 * primaries, and a primary is a group or a simple test after any number of "!". The routines share
 * one cursor, so each has to leave it just past what it used. They also share the error, which the
 * loops test before looking for another operator.
 */
#include "testcmd/expression.h"

namespace testcmd {

namespace {
const char kSyntaxError[] = "expression syntax error";
} // namespace

bool expression_parser::fail(const char *message) {
    if (!error_) error_ = message;
    return false;
}

bool expression_parser::take(int wanted) {
    // Reading changes both the position and the text, so both are put back on a mismatch.
    token_cursor saved = cursor_;
    if (cursor_.read_classified() == wanted) return true;
    cursor_ = saved;
    return false;
}

bool expression_parser::expression(bool evaluate) {
    bool result = conjunction(evaluate);
    while (!error_ && take(TOKEN_OR)) {
        // A true left side settles the result; the right side is parsed only to move past it, and
        // its value is dropped.
        if (result) conjunction(false);
        else result = conjunction(evaluate);
    }
    return result;
}

bool expression_parser::conjunction(bool evaluate) {
    bool result = primary(evaluate);
    while (!error_ && take(TOKEN_AND)) {
        if (!result) primary(false);
        else result = primary(evaluate);
    }
    return result;
}

// A run of "!" negates what follows it once per "!", counted in a loop;
// groups nest by recursion, as deep as kDeepestGroup.
bool expression_parser::primary(bool evaluate) {
    bool negated = false;
    while (take(TOKEN_NOT)) negated = !negated;
    // After an error this can still be true, as false != true with one "!", so error() counts
    // before the result.
    if (!take(TOKEN_OPEN)) return simple_test(evaluate) != negated;
    if (group_depth_ == kDeepestGroup) return fail("expression nested too deeply");
    ++group_depth_;
    bool result = expression(evaluate);
    --group_depth_;
    if (error_) return false;
    if (!take(TOKEN_CLOSE)) return fail("missing closing )");
    return result != negated;
}

bool expression_parser::simple_test(bool evaluate) {
    int first = cursor_.read_classified();
    if (first == TOKEN_OPERAND) return operand_test(evaluate);
    // -t is tested before the unary kind it also has, because unary_operator_test would insist on
    // an operand.
    if (first == TOKEN_TERMINAL) return terminal_test(evaluate);
    if (kind_of(first) == KIND_UNARY) return unary_operator_test(first, evaluate);
    return fail(kSyntaxError);
}

// An operand followed by a binary operator and its right operand, or a lone
// operand tested with -n.
bool expression_parser::operand_test(bool evaluate) {
    // Kept now because the next read replaces the cursor's text.
    const char *left = cursor_.text;
    token_cursor after_left = cursor_;
    int op = cursor_.read_classified();
    if (kind_of(op) != KIND_BINARY) {
        cursor_ = after_left;
        return evaluate && operator_table[TOKEN_NOT_EMPTY].unary(left);
    }
    if (cursor_.read_operand() == TOKEN_END) return fail(kSyntaxError);
    return evaluate && operator_table[op].binary(left, cursor_.text);
}

// -t with an optional descriptor, 1 when none follows.
bool expression_parser::terminal_test(bool evaluate) {
    token_cursor after_operator = cursor_;
    const char *descriptor = "1";
    if (cursor_.read_classified() == TOKEN_OPERAND) descriptor = cursor_.text;
    else cursor_ = after_operator;
    return evaluate && operator_table[TOKEN_TERMINAL].unary(descriptor);
}

bool expression_parser::unary_operator_test(int op, bool evaluate) {
    if (cursor_.read_operand() == TOKEN_END) return fail(kSyntaxError);
    return evaluate && operator_table[op].unary(cursor_.text);
}

void expression_parser::expect_end() {
    if (!error_ && cursor_.read_classified() != TOKEN_END) fail(kSyntaxError);
}

} // namespace testcmd
