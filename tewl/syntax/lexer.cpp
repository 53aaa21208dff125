// The lexical analyser.  It cooperates with the parser: the parser says
// when a regular-expression literal is due and when an operand ended with
// ')'; the lexer inserts CONCAT between juxtaposed operands, turns
// significant newlines into ';', supplies a ';' before every '}' and after
// every top-level '}', and tells redirections from comparisons by whether a
// print statement is being read.
#include <vector>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/syntax.h"
#include "tewl/syntax/lexer.h"
#include "tewl/syntax/literals.h"
#include "tewl/syntax/source.h"

cell *token_value;
uint16_t last_token = '\n';
uint16_t pending_token;
int regex_pending;
bool after_operand;
bool in_print;
bool in_params;
int16_t paren_depth, brace_depth, bracket_depth;
bool nf_referenced, environ_referenced;
char literal_buffer[LITERAL_BUFFER_SIZE];

namespace {

// The value that goes with pending_token.
cell *pending_value;

// The characters of the name being scanned.  It grows as needed: a single
// name is not limited in length.
std::vector<char> scanned;

bool is_letter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && c <= 154) ||
           (c >= 160 && c <= 167);
}
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Reads one more character; if it is `expected` the operator is `longer`,
// otherwise the character is given back.
bool next_is(int expected) {
    int c = read_program_char();
    if (c == expected)
        return true;
    unread_program_char(c);
    return false;
}

// The longer operator when the next character is `expected`, else the
// shorter one (the character is given back).
int either(int expected, int longer, int shorter) { return next_is(expected) ? longer : shorter; }

int peek_char() {
    int c = read_program_char();
    unread_program_char(c);
    return c;
}

// ---------------------------------------------------------------------------
// Names.

int scan_name(int first) {
    scanned.clear();
    scanned.push_back(static_cast<char>(first));
    for (;;) {
        int c = read_program_char();
        if (c >= 0 && c < 128 && (is_letter(c) || is_digit(c) || c == '_')) {
            scanned.push_back(static_cast<char>(c));
            continue;
        }
        unread_program_char(c);
        break;
    }
    cell *symbol = symlookup(scanned.data(), scanned.size(), false);
    token_value = symbol;
    switch (symbol->kind) {
    case KEYWORD:
        if (symbol->value.token == PRINT || symbol->value.token == PRINTF)
            in_print = true;
        return symbol->value.token;
    case BUILTIN:
        return BUILTIN;
    case GETLINE:
        return GETLINE;
    case CALL:
        return FUNC_NAME;
    case PARAM:
        return NAME;
    default:
        if (in_params) {
            token_value = insert_symbol(PARAM, symbol_name(symbol), symbol->name_length);
            return NAME;
        }
        if (symbol == var_NF)
            nf_referenced = true;
        else if (symbol == var_ENVIRON)
            environ_referenced = true;
        return NAME;
    }
}

// ---------------------------------------------------------------------------
// Operators and punctuation.

// The token a significant newline stands for, or 0 when it is skipped.
int newline_token() {
    switch (last_token) {
    case ')':
        return after_operand || in_print ? ';' : 0;
    case ';': case '{': case AND: case OR: case DO: case ELSE: case COMMA:
        return 0;
    case '}':
        return brace_depth != 0 ? 0 : ';';
    default:
        return ';';
    }
}

void count_close(int16_t &depth, const char *pair) {
    if (--depth < 0)
        report_error("unbalanced %s", pair);
}

// Reads the next token from the text (nothing held back); -1 at the end.
int read_token() {
    for (;;) {
        int c = read_program_char();
        token_value = nullptr;
        if (c == -1)
            return -1;
        if (is_letter(c) || c == '_')
            return scan_name(c);
        if (is_digit(c) || c == '.')
            return scan_number(c);
        switch (c) {
        case '\t': case ' ': case 26:
            continue;
        case '\n':
            if (int token = newline_token())
                return token;
            continue;
        case '#':
            do
                c = read_program_char();
            while (c != '\n' && c != -1);
            unread_program_char(c);
            continue;
        case '\\':
            if (next_is('\n'))
                continue;
            return '\\';
        case '"':
            return scan_string();
        case '!':
            if (next_is('='))
                return NE;
            return either('~', NOMATCH, '!');
        case '%':
            return either('=', MOD_ASSIGN, '%');
        case '&':
            return either('&', AND, '&');
        case '|':
            if (next_is('|'))
                return OR;
            return in_print ? int(PIPEOUT) : '|';
        case '*':
            if (next_is('='))
                return MUL_ASSIGN;
            if (next_is('*'))
                return either('=', POW_ASSIGN, POW);
            return '*';
        case '^':
            if (next_is('='))
                return POW_ASSIGN;
            if (next_is('^'))
                return either('=', XOR_ASSIGN, '^');
            return POW;
        case '+':
            if (next_is('+'))
                return INCR;
            return either('=', ADD_ASSIGN, '+');
        case '-':
            if (next_is('-'))
                return DECR;
            return either('=', SUB_ASSIGN, '-');
        case '=':
            return either('=', EQ, ASSIGN);
        case '<':
            return either('=', LE, '<');
        case '>':
            if (next_is('='))
                return GE;
            if (next_is('>'))
                return APPENDFILE;
            return paren_depth == 0 && in_print ? int(TOFILE) : '>';
        case '/': {
            bool regex_may_start = last_token == NOMATCH || last_token == ';' ||
                                   last_token == '\n' || last_token == COMMA || last_token == '(';
            if (!regex_may_start && next_is('='))
                return DIV_ASSIGN;
            return '/';
        }
        case ',':
            return COMMA;
        case '?':
            return QUEST;
        case ':':
            return COLON;
        case '(':
            ++paren_depth;
            return '(';
        case ')':
            count_close(paren_depth, "()");
            return ')';
        case '[':
            ++bracket_depth;
            return '[';
        case ']':
            count_close(bracket_depth, "[]");
            return ']';
        case '{':
            ++brace_depth;
            return '{';
        case '}':
            count_close(brace_depth, "{}");
            if (last_token != ';') {
                pending_token = '}';
                pending_value = nullptr;
                return ';';
            }
            return '}';
        default:
            if (c < 32)
                // "%02.2x" prints as "%.2x": two hexadecimal digits.
                report_error("invalid character \"%s\" (hex %.2x)", printable_char(c), c);
            return c;
        }
    }
}

// Returns `token` in place of a CONCAT: holds it back for the next call.
int concat_before(int token) {
    pending_token = static_cast<uint16_t>(token);
    pending_value = token_value;
    token_value = nullptr;
    after_operand = false;
    return CONCAT;
}

// What every token but ERE goes through before it is returned.
int finish_token(int token) {
    switch (token) {
    case CONSTANT:
        if (after_operand)
            return concat_before(token);
        after_operand = true;
        return token;
    case ']':
        after_operand = true;
        return token;
    case NAME:
        if (after_operand)
            return concat_before(token);
        // A function's name in its definition never ends an operand: the
        // '(' after it opens the parameter list, even after blanks.
        if (last_token != FUNC && peek_char() != '(')
            after_operand = true;
        return token;
    case '!': case '$': case '(': case FUNC_NAME: case GETLINE: case BUILTIN:
        if (after_operand)
            return concat_before(token);
        return token;
    case INCR: case DECR:
        if (after_operand && last_token == CONSTANT)
            return concat_before(token);
        return token;
    case '}':
        if (brace_depth == 0) {
            pending_token = ';';
            pending_value = nullptr;
        }
        in_print = false;
        after_operand = false;
        return token;
    case ';':
        in_print = false;
        after_operand = false;
        return token;
    default:
        after_operand = false;
        return token;
    }
}

} // namespace

int next_token() {
    int token;
    if (pending_token) {
        token = pending_token;
        token_value = pending_value;
        pending_token = 0;
        pending_value = nullptr;
    } else if (regex_pending) {
        int delimiter = regex_pending;
        regex_pending = 0;
        after_operand = false;
        pending_token = static_cast<uint16_t>(delimiter);
        pending_value = nullptr;
        token_value = scan_regex_literal(delimiter);
        last_token = ERE;
        return ERE;
    } else {
        token = read_token();
    }
    if (token == -1) {
        after_operand = false;
        last_token = 0;
        token_value = nullptr;
        return 0;
    }
    token = finish_token(token);
    last_token = static_cast<uint16_t>(token);
    return token;
}

void reset_lexer() {
    reset_program_source();
    token_value = pending_value = nullptr;
    last_token = '\n';
    pending_token = 0;
    regex_pending = 0;
    after_operand = in_print = in_params = false;
    paren_depth = brace_depth = bracket_depth = 0;
    nf_referenced = environ_referenced = false;
}
