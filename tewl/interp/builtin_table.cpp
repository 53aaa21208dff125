// The handlers of the built-in functions, in the order of the front end's
// table of names, and the argument helpers they share.
#include <cstdlib>
#include <cstring>

#include "tewl/interp/builtins.h"

namespace {

// Ties a built-in's name to the code that runs it. Rows are matched by name against
// builtin_function_names, so their order here is free.
struct named_handler {
    const char *name;
    builtin_handler handler;
};

const named_handler handlers_by_name[] = {
    {"exp", builtin_exp},         {"getline", builtin_getline}, {"index", builtin_index},
    {"int", builtin_int},         {"length", builtin_length},   {"log", builtin_log},
    {"split", builtin_split},     {"sprintf", builtin_sprintf}, {"sqrt", builtin_sqrt},
    {"substr", builtin_substr},   {"rand", builtin_rand},       {"srand", builtin_srand},
    {"sin", builtin_sin},         {"cos", builtin_cos},         {"atan2", builtin_atan2},
    {"sub", builtin_sub},         {"gsub", builtin_gsub},       {"match", builtin_match},
    {"system", builtin_system},   {"ord", builtin_ord},         {"toupper", builtin_toupper},
    {"tolower", builtin_tolower}, {"asort", builtin_asort},     {"close", builtin_close},
};

struct handler_table {
    builtin_handler entries[BUILTIN_FUNCTION_COUNT] = {};
    handler_table() {
        // entries[i] receives the handler whose name equals builtin_function_names[i].name, so
        // both tables share one index. A name that has no row above keeps the null it was
        // initialised with.
        for (unsigned i = 0; i < BUILTIN_FUNCTION_COUNT; ++i)
            for (const named_handler &known : handlers_by_name)
                if (std::strcmp(known.name, builtin_function_names[i].name) == 0)
                    entries[i] = known.handler;
    }
};

const handler_table &table() {
    // Built on the first call and kept for the rest of the run, so the pointer handed out below
    // stays valid.
    static const handler_table built;
    return built;
}

} // namespace

const builtin_handler *interpreter_builtin_handlers() { return table().entries; }

void builtin_arguments::wrong_argument_count(cell *node) {
    report_error("wrong number of arguments to function \"%s\"", cell_name(node->left));
}

argument_text::argument_text(cell *argument) {
    // The text is copied at once, by its size, so later evaluation cannot change it and NUL bytes
    // inside it survive.
    uint32_t size;
    const char *value = operand_text(argument, &size);
    text.append(value, size);
    text.terminated();
}
