// The operator table of test and the reading of tokens from the argument
// vector.
#pragma once

namespace testcmd {

enum token_kind : unsigned char { KIND_SPECIAL = 0, KIND_OPERAND = 1, KIND_UNARY = 2, KIND_BINARY = 3 };

// A token is the index of its slot in the operator table; the end of the
// vector is the empty slot 0.
enum token : int {
    TOKEN_END = 0,
    TOKEN_NOT = 2,
    TOKEN_OPEN = 3,
    TOKEN_CLOSE = 4,
    TOKEN_OR = 5,
    TOKEN_AND = 6,
    TOKEN_OPERAND = 10,
    TOKEN_TERMINAL = 24,
    TOKEN_NOT_EMPTY = 26,
    TOKEN_SLOTS = 40,
};

using unary_test = bool (*)(const char *operand);
using binary_test = bool (*)(const char *left, const char *right);

struct operator_slot {
    unsigned char flags;   // DASHED and the token kind
    char text[2];          // the operator after any dash; the second may be NUL
    unary_test unary;      // for unary operators
    binary_test binary;    // for binary operators
};
constexpr unsigned char DASHED = 0x80;
constexpr unsigned char KIND_MASK = 0x03;

extern const operator_slot operator_table[TOKEN_SLOTS];

inline token_kind kind_of(int t) { return token_kind(operator_table[t].flags & KIND_MASK); }

// A position in a null-terminated argument vector.  Reading a token returns
// it and advances, except at the end; `text` is the argument last read.
struct token_cursor {
    char **at;
    const char *text = nullptr;

    int read_classified();   // an operator or an operand, by the table
    int read_operand();      // TOKEN_OPERAND whatever the text, or TOKEN_END
};

} // namespace testcmd
