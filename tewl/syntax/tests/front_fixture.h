// Test support for the front end: a fresh symbol table with the built-in
// names, program text fed to the lexer or the parser, fatal diagnostics
// caught and captured as text, and a compact text form of the tree.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/syntax/lexer.h"

namespace front_test {

struct fatal_error {
    int status;
};

[[noreturn]] inline void throw_fatal(int status) { throw fatal_error{status}; }

// Starts again with the names that exist before a program is read.
inline void fresh_front_end(const char *fs = " ") {
    reset_symbol_table();
    reset_lexer();
    running = false;
    phase = 0;
    current_node = nullptr;
    hold_count = 0;
    fatal_exit_hook = throw_fatal;
    create_startup_symbols(nullptr, fs);
}

// Runs `action` with standard error captured; returns what was written and
// sets `failed` when a fatal error ended it.
template <typename Action>
std::string capture_stderr(Action action, bool &failed) {
    char *text = nullptr;
    std::size_t size = 0;
    std::FILE *saved = stderr;
    std::FILE *memory = open_memstream(&text, &size);
    stderr = memory;
    failed = false;
    try {
        action();
    } catch (const fatal_error &) {
        failed = true;
    }
    std::fflush(memory);
    stderr = saved;
    std::fclose(memory);
    std::string result(text ? text : "", size);
    std::free(text);
    return result;
}

// Parses `program` as command-line text; the diagnostic when it fails.
inline std::string parse_text(const char *program, bool &failed) {
    fresh_front_end();
    set_program_text(program);
    return capture_stderr([] { parse_program(); }, failed);
}

inline const char *kind_name(uint16_t kind) {
    switch (kind) {
    case PIPEIN: return "PIPEIN";
    case PARAM: return "PARAM";
    case ARRAY: return "ARRAY";
    case CALL: return "CALL";
    case FIELD: return "FIELD";
    case IN: return "IN";
    case INDEX: return "INDEX";
    case CONCAT: return "CONCAT";
    case NOT: return "NOT";
    case AND: return "AND";
    case OR: return "OR";
    case XOR: return "XOR";
    case POW: return "POW";
    case COND: return "COND";
    case EQ: return "EQ";
    case NE: return "NE";
    case GE: return "GE";
    case LE: return "LE";
    case GT: return "GT";
    case LT: return "LT";
    case ADD: return "ADD";
    case SUB: return "SUB";
    case MUL: return "MUL";
    case DIV: return "DIV";
    case MOD: return "MOD";
    case POSTINC: return "POSTINC";
    case POSTDEC: return "POSTDEC";
    case GETLINE: return "GETLINE";
    case BUILTIN: return "BUILTIN";
    case REGEX: return "REGEX";
    case MATCH: return "MATCH";
    case NOMATCH: return "NOMATCH";
    case ASSIGN: return "ASSIGN";
    case PRINT: return "PRINT";
    case PRINTF: return "PRINTF";
    case EXIT: return "EXIT";
    case RETURN: return "RETURN";
    case BREAK: return "BREAK";
    case CONTINUE: return "CONTINUE";
    case NEXT: return "NEXT";
    case DELETE: return "DELETE";
    case WHILE: return "WHILE";
    case DO: return "DO";
    case FOR: return "FOR";
    case FORIN: return "FORIN";
    case IF: return "IF";
    case VALUE: return "VALUE";
    case VAR: return "VAR";
    case FUNC: return "FUNC";
    case BEGIN: return "BEGIN";
    case END: return "END";
    case ELSE: return "ELSE";
    case PACT: return "PACT";
    case KEYWORD: return "KEYWORD";
    case LIST: return "LIST";
    case PIPEOUT: return "PIPEOUT";
    case TOFILE: return "TOFILE";
    case APPENDFILE: return "APPENDFILE";
    case COLON: return "COLON";
    default: return "?";
    }
}

// Compact tree form: KIND(left,right) with trailing null children left
// out and "-" for a null child before a present one; symbols by name
// (parameters as %name), constants as 1, 2.5r, "text"; REGEX as /re/.
inline std::string tree_text(const cell *c) {
    if (!c)
        return "-";
    if (!(c->flags & V_EXPR)) {
        if (has_name(c))
            return (c->kind == PARAM ? "%" : "") + std::string(cell_name(c));
        char number[64];
        if (c->flags & V_INT) {
            std::snprintf(number, sizeof number, "%d", c->value.ival);
            return number;
        }
        if (c->flags & V_REAL) {
            std::snprintf(number, sizeof number, "%.10gr", c->value.rval);
            return number;
        }
        std::string text = "\"";
        for (uint32_t i = 0; i < c->length; ++i) {
            unsigned char ch = static_cast<unsigned char>(c->value.sval[i]);
            if (ch < 32 || ch >= 127 || ch == '"' || ch == '\\') {
                std::snprintf(number, sizeof number, "\\%03o", ch);
                text += number;
            } else {
                text += static_cast<char>(ch);
            }
        }
        return text + "\"";
    }
    if (c->kind == REGEX)
        return "REGEX";
    std::string text = kind_name(c->kind);
    if (!c->left && !c->right)
        return text;
    text += "(" + tree_text(c->left);
    if (c->right)
        text += "," + tree_text(c->right);
    return text + ")";
}

} // namespace front_test
