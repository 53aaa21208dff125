// tewl's values layer (tewl/values/): the symbol table.  Every name of a
// program (variables, arrays and their elements, parameters, functions,
// built-ins, keywords) is a cell in one hashed table, made at start-up
// (create_startup_symbols) or on first use by the front end and the
// interpreter.  The newest symbol of a name hides older ones.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tewl/base/cell.h"

// The symbol named by `length` bytes at `name`: the newest one when a name
// is hidden.  When absent: null if lookup_only, else a new never-assigned VAR.
cell *symlookup(const char *name, std::size_t length, bool lookup_only);
// A name whose last `digits` characters (at most 9, with no digit before
// them) are the decimal digits of `value`, as the element name of a
// numeric subscript is: finding it need not read the digits again.
struct name_number {
    uint32_t value = 0;
    uint32_t digits = 0;      // 0: the name does not end in a number
    uint32_t digit_sum = 0;   // the sum of the digit characters
};
cell *symlookup(const char *name, std::size_t length, const name_number &number, bool lookup_only);
cell *symlookup(const char *name, bool lookup_only);

// Creates a symbol of `kind` named `name` at the head of its chain, without
// looking for an existing one (so it hides one of the same name).  Its value
// is the never-assigned value; callers set value.token, value.handler ...
cell *insert_symbol(uint16_t kind, const char *name, std::size_t length);

// Unlinks the symbol from the table; with `release`, frees it and its owned
// text.  A symbol that is not in the table is left alone.
void remove_symbol(cell *symbol, bool release);

// Moves the symbol to the head of its chain, where removing it and
// creating it again would put it (counted as a removal).
void renew_symbol(cell *symbol);
// Moves a retired element to the head of its chain, where entering it
// anew would put it (counted as an insertion).
void reenter_symbol(cell *symbol);

// SYMTAB iteration: buckets from 0 upward, each chain from its head,
// yielding every VAR that has been assigned.
// The cursor survives removals made by the loop body: after any removal it
// finds its place again by position within the bucket.
struct symbol_cursor {
    unsigned bucket = 0;
    unsigned position = 0;       // chain entries of `bucket` already passed
    cell *next = nullptr;
    unsigned long removals = 0;  // symbol_removals when `next` was read
    bool started = false;
};
cell *next_assigned_variable(symbol_cursor &cursor);
// Counts every symbol removed from the table (iterators check it).
extern unsigned long symbol_removals;
// Counts every symbol entered; with symbol_removals, tells whether any
// chain has changed since a moment.
extern unsigned long symbol_insertions;

// The built-in variables, remembered for fast access.
extern cell *var_FILENAME, *var_NF, *var_NR, *var_OFS, *var_ORS, *var_OFMT,
    *var_RS, *var_FNR, *var_SUBSEP, *var_ARGC, *var_FS, *var_ARGV,
    *var_ENVIRON, *var_SYMTAB;

// Shared cells, made by create_shared_cells and never released.
extern cell *true_cell;     // integer 1; also the constant of ++x
extern cell *false_cell;    // integer 0; also the left operand of unary minus
extern cell *unset_cell;    // a never-assigned VALUE
extern cell *scratch_int;   // integer cell used to pass counts into assigncell
extern cell *field0_node;   // FIELD node on the constant 0 ($0)

void create_shared_cells();
// Reserved words, in table order (KEYWORD symbols whose value.token is the code).
void create_keywords();
// The built-in functions, in table order; handlers[i] belongs to the i-th
// entry of builtin_function_names (handlers may be null in tests).
struct builtin_name {
    const char *name;
    uint16_t kind;  // BUILTIN or GETLINE
};
inline constexpr unsigned BUILTIN_FUNCTION_COUNT = 24;
extern const builtin_name builtin_function_names[BUILTIN_FUNCTION_COUNT];
void create_builtin_functions(const builtin_handler *handlers);
// The built-in variables in their order; FS receives fs_text through
// assigncell.  ARGC/ARGV contents are the driver's.
void create_builtin_variables(const char *fs_text);
// Everything that exists before a program is read, in the order above:
// the shared cells, the built-in functions, the keywords, the variables.
void create_startup_symbols(const builtin_handler *handlers, const char *fs_text);

// Narrows the symbol index's hash tags to at most `bits` bits, as records
// taking far more memory would (tests).
void narrow_index_tags(unsigned bits);

// Frees every symbol, node and constant (tests and fuzzing start again).
void reset_symbol_table();

// The keyword table, in its order.
struct keyword_entry {
    const char *name;
    uint16_t token;
};
inline constexpr unsigned KEYWORD_COUNT = 18;
extern const keyword_entry keyword_table[KEYWORD_COUNT];
