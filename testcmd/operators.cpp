/*
 * Recognises operators by one table whose row numbers are the tokens. read_classified looks an
 * argument up and returns its row, or TOKEN_OPERAND when no row fits; the parser then uses the row
 * for the kind and the handler. read_operand skips the lookup, for places where even an operator's
 * spelling has to count as plain text.
 */
#include "testcmd/operators.h"

#include "testcmd/operations.h"

namespace testcmd {

namespace {

// Its empty text matches no argument, because read_classified returns before the search when
// nothing follows the optional dash.
constexpr operator_slot empty_slot{0, {'\0', '\0'}, nullptr, nullptr};

constexpr operator_slot special(char first, char second = '\0', unsigned char dash = 0) {
    // The cast is needed because | yields an int, which braces would not narrow from a parameter.
    return {static_cast<unsigned char>(dash | KIND_SPECIAL), {first, second}, nullptr, nullptr};
}
constexpr operator_slot unary(char letter, unary_test test) {
    return {DASHED | KIND_UNARY, {letter, '\0'}, test, nullptr};
}
constexpr operator_slot binary(char first, char second, binary_test test, unsigned char dash = DASHED) {
    return {static_cast<unsigned char>(dash | KIND_BINARY), {first, second}, nullptr, test};
}

} // namespace

// The order is fixed by enum token: the parser names rows 2 to 6, 10, 24 and 26 directly, so a row
// moved without its constant would be taken for another operator.
const operator_slot operator_table[TOKEN_SLOTS] = {
    /*  0 */ empty_slot,
    /*  1 */ empty_slot,
    /*  2 */ special('!'),
    /*  3 */ special('('),
    /*  4 */ special(')'),
    /*  5 */ special('o', '\0', DASHED),
    /*  6 */ special('a', '\0', DASHED),
    /*  7 */ empty_slot,
    /*  8 */ empty_slot,
    /*  9 */ empty_slot,
    /* 10 */ {KIND_OPERAND, {'\0', '\0'}, nullptr, nullptr},
    /* 11 */ unary('L', is_symbolic_link),
    /* 12 */ unary('r', has_mode_bits<0400>),
    /* 13 */ unary('w', has_mode_bits<0200>),
    /* 14 */ unary('x', has_mode_bits<0100>),
    /* 15 */ unary('f', has_file_type<0x8000>),
    /* 16 */ unary('d', has_file_type<0x4000>),
    /* 17 */ unary('c', has_file_type<0x2000>),
    /* 18 */ unary('b', has_file_type<0x6000>),
    /* 19 */ unary('p', has_file_type<0x1000>),
    /* 20 */ unary('u', has_mode_bits<04000>),
    /* 21 */ unary('g', has_mode_bits<02000>),
    /* 22 */ unary('k', has_mode_bits<01000>),
    /* 23 */ unary('s', has_content),
    /* 24 */ unary('t', is_terminal),
    /* 25 */ unary('z', is_empty_string),
    /* 26 */ unary('n', is_nonempty_string),
    /* 27 */ empty_slot,
    /* 28 */ empty_slot,
    /* 29 */ binary('e', 'q', numbers_equal),
    /* 30 */ binary('n', 'e', numbers_differ),
    /* 31 */ binary('g', 't', number_greater),
    /* 32 */ binary('g', 'e', number_greater_or_equal),
    /* 33 */ binary('l', 't', number_less),
    /* 34 */ binary('l', 'e', number_less_or_equal),
    /* 35 */ binary('n', 't', file_newer),
    /* 36 */ binary('o', 't', file_older),
    /* 37 */ binary('e', 'f', strings_equal),
    /* 38 */ binary('=', '\0', strings_equal, 0),
    /* 39 */ binary('!', '=', strings_differ, 0),
};

int token_cursor::read_classified() {
    // Nothing moves at the end, so reading again gives TOKEN_END again.
    if (*at == nullptr) return TOKEN_END;
    text = *at++;
    const char *rest = text;
    unsigned char dashed = 0;
    if (*rest == '-') {
        dashed = DASHED;
        rest++;
    }
    // Empty text and text of more than two characters are operands.
    if (rest[0] == '\0' || (rest[1] != '\0' && rest[2] != '\0')) return TOKEN_OPERAND;
    for (int slot = 0; slot < TOKEN_SLOTS; slot++) {
        const operator_slot &s = operator_table[slot];
        // The dash has to agree as well: "-a" is row 6, but "a" fits no row and is an operand. A
        // one-character operator matches by its NUL too, which keeps "!" apart from "!=".
        if ((s.flags & DASHED) == dashed && s.text[0] == rest[0] && s.text[1] == rest[1]) return slot;
    }
    return TOKEN_OPERAND;
}

int token_cursor::read_operand() {
    if (*at == nullptr) return TOKEN_END;
    text = *at++;
    return TOKEN_OPERAND;
}

} // namespace testcmd
