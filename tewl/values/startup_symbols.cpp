// What exists before the program text is read: the shared cells, the
// reserved words, the built-in function names and the built-in variables,
// each created in its table order (the order shows in SYMTAB's chains).
#include <cstring>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"

// Startup runs in a fixed sequence driven by create_startup_symbols, and the resulting cells stay
// reachable through globals. Function names and reserved words come from constant tables and enter
// through insert_symbol, which adds a symbol without checking for one of the same name. Variables
// go through symlookup, which returns an existing symbol or makes an unset one. The shared cells
// must come first, because numeric variables get their zero by assignment from scratch_int.
cell *var_FILENAME, *var_NF, *var_NR, *var_OFS, *var_ORS, *var_OFMT, *var_RS, *var_FNR,
    *var_SUBSEP, *var_ARGC, *var_FS, *var_ARGV, *var_ENVIRON, *var_SYMTAB;

cell *true_cell, *false_cell, *unset_cell, *scratch_int, *field0_node;

const keyword_entry keyword_table[KEYWORD_COUNT] = {
    {"BEGIN", BEGIN},   {"END", END},       {"break", BREAK},   {"continue", CONTINUE},
    {"for", FOR},       {"if", IF},         {"else", ELSE},     {"in", IN},
    {"next", NEXT},     {"while", WHILE},   {"do", DO},         {"print", PRINT},
    {"printf", PRINTF}, {"return", RETURN}, {"func", FUNC},     {"function", FUNC},
    {"delete", DELETE}, {"exit", EXIT},
};

// A row's position is also its index into the caller's handler array: "index" is row 2 and takes
// handlers[2]. Reordering rows means reordering the handlers too.
const builtin_name builtin_function_names[BUILTIN_FUNCTION_COUNT] = {
    {"exp", BUILTIN},     {"getline", GETLINE}, {"index", BUILTIN},  {"int", BUILTIN},
    {"length", BUILTIN},  {"log", BUILTIN},     {"split", BUILTIN},  {"sprintf", BUILTIN},
    {"sqrt", BUILTIN},    {"substr", BUILTIN},  {"rand", BUILTIN},   {"srand", BUILTIN},
    {"sin", BUILTIN},     {"cos", BUILTIN},     {"atan2", BUILTIN},  {"sub", BUILTIN},
    {"gsub", BUILTIN},    {"match", BUILTIN},   {"system", BUILTIN}, {"ord", BUILTIN},
    {"toupper", BUILTIN}, {"tolower", BUILTIN}, {"asort", BUILTIN},  {"close", BUILTIN},
};

void create_shared_cells() {
    scratch_int = make_int(0);
    false_cell = make_int(0);
    unset_cell = make_string(empty_string, 0, 0);
    // The same flag pair that set_unset_value gives a new symbol, so this cell reads as unset in
    // the same way.
    unset_cell->flags = V_STR | V_INTLIKE;
    true_cell = make_int(1);
    // $0, as the parser would build it (made before any line is read).
    field0_node = new_cell(FIELD);
    field0_node->flags = V_EXPR;
    // The field number is the shared zero, so false_cell has to exist by now.
    field0_node->left = false_cell;
}

void create_keywords() {
    for (const keyword_entry &entry : keyword_table) {
        cell *symbol = insert_symbol(KEYWORD, entry.name, std::strlen(entry.name));
        // insert_symbol marks the new symbol as unset text; the flags are cleared because the
        // value now holds a token.
        symbol->flags = 0;
        symbol->value.token = entry.token;
    }
}

void create_builtin_functions(const builtin_handler *handlers) {
    for (unsigned i = 0; i < BUILTIN_FUNCTION_COUNT; ++i) {
        const builtin_name &entry = builtin_function_names[i];
        cell *symbol = insert_symbol(entry.kind, entry.name, std::strlen(entry.name));
        symbol->flags = 0;
        // Without a handler array the names are still entered, each with a null handler.
        symbol->value.handler = handlers ? handlers[i] : nullptr;
    }
}

namespace {

cell *string_variable(const char *name, const char *text) {
    cell *symbol = symlookup(name, false);
    // V_OWNED stays off, so release_contents never frees this text; it must outlive the symbol, as
    // a literal does.
    symbol->value.sval = const_cast<char *>(text);
    symbol->length = static_cast<uint32_t>(std::strlen(text));
    symbol->flags = V_STR;
    return symbol;
}

cell *integer_variable(const char *name) {
    // The scratch cell is shared, so it is zeroed again before each use.
    scratch_int->value.ival = 0;
    return assigncell(symlookup(name, false), scratch_int);
}

cell *array_variable(const char *name) {
    cell *symbol = symlookup(name, false);
    return array_operand(symbol);
}

} // namespace

namespace {

// NR as an integer, when it holds a value: the record number of reports.
int32_t record_number() {
    // Reports can come before NR exists, hence the null test; they then get record 0.
    if (!var_NR || !(var_NR->flags & V_REPRESENTATION) || (var_NR->flags & V_EXPR))
        return 0;
    return value_int(var_NR);
}

} // namespace

void create_builtin_variables(const char *fs_text) {
    report_sources.record_number = record_number;
    var_FILENAME = symlookup("FILENAME", false);
    var_FILENAME->flags = V_STR;
    var_NF = integer_variable("NF");
    var_NR = integer_variable("NR");
    var_OFS = string_variable("OFS", " ");
    var_ORS = string_variable("ORS", "\n");
    var_OFMT = string_variable("OFMT", "%.6g");
    var_RS = string_variable("RS", "\n");
    var_FNR = integer_variable("FNR");
    var_SUBSEP = string_variable("SUBSEP", "\034");
    var_ARGC = integer_variable("ARGC");
    var_RS->flags |= V_SPECIAL;
    var_NF->flags |= V_SPECIAL;
    var_ARGC->flags |= V_SPECIAL;

    var_FS = symlookup("FS", false);
    // FS is marked before its assignment, while NF, ARGC and RS are marked after theirs.
    var_FS->flags |= V_SPECIAL;
    cell *text = make_string(fs_text, static_cast<uint32_t>(std::strlen(fs_text)), 0);
    assigncell(var_FS, text);

    var_ENVIRON = array_variable("ENVIRON");
    var_SYMTAB = symlookup("SYMTAB", false);
    var_ARGV = array_variable("ARGV");
}

void create_startup_symbols(const builtin_handler *handlers, const char *fs_text) {
    // Symbols go in at the head of their chain, so within one bucket a later step's symbols
    // precede an earlier step's.
    create_shared_cells();
    create_builtin_functions(handlers);
    create_keywords();
    create_builtin_variables(fs_text);
}
