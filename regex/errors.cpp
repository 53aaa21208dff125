// The texts of the result and error codes.
#include "regex/regex.h"

namespace {

// Indexed directly by code, so the order is fixed: 0 gives "success", 14 "internal error".
const char *const code_texts[] = {
    "success",
    "failed to match",
    "invalid collation element",
    "trailing \\ in pattern",
    "newline found before end of pattern",
    "more than 9 \\( \\) pairs",
    "number in \\[0-9] invalid",
    "[ ] inbalance or syntax error",
    "( ) inbalance",
    "\\{ \\} inbalance",
    "invalid endpoint in range",
    "out of memory",
    "invalid repetition",
    "invalid character class type",
    "internal error",
};

}  // namespace

const char *re_code_text(int code) {
    // The bound follows the table's size: negative codes and 15 upward get the fallback text
    // instead of reading outside it.
    if (code < 0 || code >= static_cast<int>(sizeof code_texts / sizeof code_texts[0]))
        return "unknown regex error";
    return code_texts[code];
}

const char *re_error_text(const re_compiled *record) {
    // A null record has no error field to read.
    if (!record) return "out of memory";
    return re_code_text(record->error);
}
