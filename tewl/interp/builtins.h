// Argument handling shared by the built-in function handlers.  A handler
// gets the BUILTIN node (left: the symbol, right: the argument list) and
// takes its arguments one at a time, evaluating each when its turn comes.
#pragma once

#include "tewl/interp/interp.h"

struct builtin_arguments {
    cell *rest;
    unsigned count;

    // Checks the count against [minimum, maximum] first of all.
    builtin_arguments(cell *node, unsigned minimum, unsigned maximum) : rest(node->right), count(0) {
        for (cell *c = rest; c; c = c->kind == LIST && (c->flags & V_EXPR) ? c->right : nullptr)
            ++count;
        if (count < minimum || count > maximum)
            wrong_argument_count(node);
    }
    cell *next() { return next_list_item(rest); }   // the next argument node, null when none is left
    [[noreturn]] static void wrong_argument_count(cell *node);
};

// A private copy of an argument's text (numbers converted), NUL-terminated.
struct argument_text {
    text_buffer text;
    explicit argument_text(cell *argument);
    const char *data() { return text.data; }
    uint32_t length() const { return static_cast<uint32_t>(text.length); }
};

// Handlers, by file.
cell *builtin_index(cell *node);
cell *builtin_length(cell *node);
cell *builtin_substr(cell *node);
cell *builtin_split(cell *node);
cell *builtin_sprintf(cell *node);
cell *builtin_sub(cell *node);
cell *builtin_gsub(cell *node);
cell *builtin_match(cell *node);
cell *builtin_ord(cell *node);
cell *builtin_toupper(cell *node);
cell *builtin_tolower(cell *node);

// A call of substr, tolower or toupper: its result is a plain string,
// which builtin_text gives without making a value.
inline bool yields_plain_text(const cell *c) {
    if (c->kind != BUILTIN)
        return false;
    builtin_handler handler = c->left->value.handler;
    return handler == builtin_substr || handler == builtin_tolower || handler == builtin_toupper;
}

cell *builtin_exp(cell *node);
cell *builtin_log(cell *node);
cell *builtin_sqrt(cell *node);
cell *builtin_sin(cell *node);
cell *builtin_cos(cell *node);
cell *builtin_atan2(cell *node);
cell *builtin_int(cell *node);
cell *builtin_rand(cell *node);
cell *builtin_srand(cell *node);

cell *builtin_system(cell *node);
cell *builtin_close(cell *node);
cell *builtin_asort(cell *node);
cell *builtin_getline(cell *node);
