// Numbers, string literals and regular-expression literals: the
// characters are collected with their escape rules, then turned into a
// constant cell or a compiled expression.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "regex/regex.h"
#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/lexer.h"
#include "tewl/syntax/literals.h"

namespace {

// The characters of the number or literal being scanned.  It grows as
// needed: a single literal is not limited in length.
std::vector<char> scanned;

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_octal(int c) { return c >= '0' && c <= '7'; }
// Returns the digit's value, or -1 for anything else, the end-of-text code -1 included, so callers
// can test a character without checking for the end first.
int hex_value(int c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ---------------------------------------------------------------------------
// Numbers.

} // namespace

// The caller has already read first, a digit or a dot. Characters are gathered until one cannot
// continue the number, and that one is given back. The result is an integer cell, a real cell or
// INVALID_DOT.
int scan_number(int first) {
    scanned.clear();
    scanned.push_back(static_cast<char>(first));
    bool dot = first == '.', exponent = false;
    for (;;) {
        int c = read_program_char();
        if (is_digit(c)) {
            scanned.push_back(static_cast<char>(c));
        } else if (c == '.' && !dot) {
            dot = true;
            scanned.push_back('.');
        } else if ((c == 'e' || c == 'E') && !exponent) {
            // Either letter is stored as a lower-case e. A sign is taken only directly after it:
            // in 1e+5 the plus joins the number, while in 1+5 it ends it.
            exponent = true;
            scanned.push_back('e');
            int sign = read_program_char();
            if (sign == '+' || sign == '-')
                scanned.push_back(static_cast<char>(sign));
            else
                unread_program_char(sign);
        } else if (c == 'e' || c == 'E') {
            // A second exponent letter ends the number; followed by a sign it
            // still belongs to the number text, and the sign is given back.
            int sign = read_program_char();
            // Here 1e5e+3 gives the text 1e5e and leaves +3 to be read, while in 1e5ex both
            // letters go back. The character after the e is returned before the e itself, so the
            // pushback has to hand them out last in, first out.
            unread_program_char(sign);
            if (sign == '+' || sign == '-')
                scanned.push_back('e');
            else
                unread_program_char(c);
            break;
        } else {
            unread_program_char(c);
            break;
        }
    }
    token_value = nullptr;
    if (scanned.size() == 1 && dot) {
        read_program_char();  // the character after a lone '.' goes with it
        return INVALID_DOT;
    }
    // Only plain digits can become an integer cell: 2147483647 fits, while 2147483648 falls
    // through to a real.
    if (!dot && !exponent) {
        int64_t value = 0;
        bool fits = true;
        for (char digit : scanned) {
            value = value * 10 + (digit - '0');
            // Testing after each digit keeps the value small enough that the next multiplication
            // by 10 cannot overflow 64 bits, however long the number is.
            if (value > INT32_MAX) {
                fits = false;
                break;
            }
        }
        if (fits) {
            token_value = make_int(static_cast<int32_t>(value));
            return CONSTANT;
        }
    }
    token_value = make_real(text_to_real(scanned.data(), scanned.size()));
    return CONSTANT;
}

// ---------------------------------------------------------------------------
// String and regular-expression literals.

namespace {

// Copies the literal body up to the closing `delimiter` into `scanned`,
// applying the escape table of its kind.
void scan_literal_body(int delimiter) {
    // The delimiter alone selects the rules: a slash means regular expression, where some escapes
    // keep their backslash for re_compile to interpret.
    bool regex = delimiter == '/';
    scanned.clear();
    for (;;) {
        int c = read_program_char();
        if (c == delimiter)
            break;
        if (c == '\n')
            report_error(regex ? "Newline in regular expression" : "Newline in string");
        // These checks count on report_error not returning; otherwise the loop would go on storing
        // the end code without end.
        if (c == -1)
            report_error(regex ? "EOF in regular expression" : "EOF in string");
        if (c != '\\') {
            scanned.push_back(static_cast<char>(c));
            continue;
        }
        c = read_program_char();
        switch (c) {
        case -1:
            report_error(regex ? "EOF in regular expression" : "EOF in string");
        // A backslash before a newline continues the literal on the next line, and neither
        // character is stored.
        case '\n':
            break;
        // A regular expression keeps both backslashes, so that re_compile sees an escaped
        // backslash and not the start of another escape.
        case '\\':
            scanned.push_back('\\');
            if (regex)
                scanned.push_back('\\');
            break;
        case 'a': scanned.push_back('\a'); break;
        // The control character itself is stored for both kinds, so \b in a regular expression is
        // a backspace too.
        case 'b': scanned.push_back('\b'); break;
        case 'f': scanned.push_back('\f'); break;
        case 'n': scanned.push_back('\n'); break;
        case 'r': scanned.push_back('\r'); break;
        case 't': scanned.push_back('\t'); break;
        case 'v': scanned.push_back('\v'); break;
        case 'x': {
            int next = read_program_char();
            // Without a hexadecimal digit after it, \x stays in the literal as two characters, and
            // the character that followed is read again as ordinary text.
            if (hex_value(next) < 0) {
                unread_program_char(next);
                scanned.push_back('\\');
                scanned.push_back('x');
                break;
            }
            unsigned value = 0;
            // All hexadecimal digits that follow are taken, but only the low eight bits are kept:
            // \x1234 ends as 0x34.
            for (; hex_value(next) >= 0; next = read_program_char())
                value = (value * 16 + static_cast<unsigned>(hex_value(next))) & 0xFF;
            unread_program_char(next);
            scanned.push_back(static_cast<char>(value));
            break;
        }
        default:
            // An escaped delimiter loses its backslash. The other kind's delimiter does not: \/ in
            // a string keeps both characters.
            if (c == delimiter) {
                scanned.push_back(static_cast<char>(c));
            } else if (is_octal(c)) {
                // The backslash and first digit pass through unchanged; further digits are picked
                // up by the main loop as ordinary characters.
                if (regex) {
                    scanned.push_back('\\');
                    scanned.push_back(static_cast<char>(c));
                    break;
                }
                unsigned value = static_cast<unsigned>(c - '0');
                // At most three octal digits count, the first included: \101 goes 1, 8, 65 and
                // stores A. \777 is 511 and is masked to 255.
                for (int taken = 1; taken < 3; ++taken) {
                    int next = read_program_char();
                    if (!is_octal(next)) {
                        unread_program_char(next);
                        break;
                    }
                    value = value * 8 + static_cast<unsigned>(next - '0');
                }
                scanned.push_back(static_cast<char>(value & 0xFF));
            } else {
                // An unknown escape keeps its backslash, so a string such as "\." still holds both
                // characters if it is later used as a pattern.
                scanned.push_back('\\');
                scanned.push_back(static_cast<char>(c));
            }
        }
    }
}

} // namespace

int scan_string() {
    scan_literal_body('"');
    // The length is passed explicitly, so a NUL byte written as \0 stays part of the string. The
    // buffer is reused by the next literal, hence S_COPY.
    token_value = make_string(scanned.data(), static_cast<uint32_t>(scanned.size()), S_COPY);
    return CONSTANT;
}

// Called from next_token when the parser has set regex_pending; the opening delimiter is already
// consumed, and next_token hands out the closing one as the token after ERE.
cell *scan_regex_literal(int delimiter) {
    scan_literal_body(delimiter);
    // re_compile gets no length, so the pattern needs its terminator before the pointer is taken;
    // a later push could move the buffer.
    scanned.push_back('\0');
    const char *pattern = scanned.data();
    cell *node = make_node(REGEX, nullptr, nullptr);
    re_compiled *record = static_cast<re_compiled *>(std::calloc(1, sizeof(re_compiled)));
    if (!record)
        report_error("insufficient memory for string storage");
    if (re_compile(record, pattern, RE_EXTENDED | RE_NEWLINE_OK) != RE_OK) {
        const char *text = re_error_text(record);
        std::free(record);
        report_error("syntax error \"%s\" in /%s/\n", text, pattern);
    }
    // From here on the compiled record is reached through the node, so it must stay allocated as
    // long as the node is in use.
    node->value.regex = record;
    return node;
}
