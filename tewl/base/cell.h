// tewl's base layer: the one record of tewl.  Symbols, variables, arrays,
// array elements, constants, temporaries and syntax-tree nodes are all
// `cell`s, told apart by their kind (tewl/base/tokens.h).  The base layer
// (tewl/base/) sits below every other part of tewl: values/ fills cells
// with values and keeps the symbol table, syntax/ builds nodes of them,
// interp/ evaluates them.  Conventions: a node carries V_EXPR; a value's
// representation is named by V_INT, V_REAL and V_STR; V_OWNED marks text
// the cell frees.
#pragma once

#include <cstdint>

#include "tewl/base/tokens.h"

struct cell;

// ---------------------------------------------------------------------------
// Value flags.

enum : uint16_t {
    V_OWNED = 0x0001,     // the string text belongs to this cell (malloc, room for length + 1)
    V_RANGE_ON = 0x0002,  // range pattern node: inside the range
    V_SPECIAL = 0x0004,   // assignment has side effects (RS, FS; also NF, ARGC)
    V_LINKED = 0x0008,    // element is on its array's element list
    V_INT = 0x0040,       // value.ival holds a 32-bit integer
    V_REAL = 0x0080,      // value.rval holds a 64-bit real
    V_STR = 0x0100,       // value.sval points at a string of `length` bytes
    V_EXPR = 0x0200,      // a syntax-tree node that must be evaluated
    V_INTLIKE = 0x0400,   // counts as an integer number
    V_REALLIKE = 0x0800,  // counts as a real number
    V_PURITY_KNOWN = 0x1000,  // node: whether it is pure_expression is decided (interp)
    V_PURE = 0x2000,          // node: that decision was yes
    V_EFFECTS_KNOWN = 0x4000, // node: whether it may change values is decided (interp)
    V_EFFECTS = 0x8000,       // node: that decision was yes

    V_REPRESENTATION = V_INT | V_REAL | V_STR,
    V_NUMERIC = V_INTLIKE | V_REALLIKE,
};

// ---------------------------------------------------------------------------
// The record.

struct re_compiled;  // the compiled-expression record of the regex library

// A built-in function's handler; gets the BUILTIN node (left: the symbol,
// right: the argument list or null) and returns the result cell.
using builtin_handler = cell *(*)(cell *node);

struct cell {
    uint16_t kind;
    uint16_t flags;
    union {
        uint16_t hash;       // symbol: 16-bit byte sum of its name
        uint16_t shape;      // comparison node: how its operands are read (eval.cpp), 0 until decided
    };
    union {
        uint16_t line;       // node: line_number when it was built
        uint16_t index_hash; // symbol: the low bits of its name's hash in the symbol index
    };
    uint32_t length;         // string length when V_STR
    uint32_t name_length : 30;  // bytes in the name (cell_name)
    uint32_t name_place : 2;    // where the name is kept: NAME_NONE ...
    cell *link;              // next in bucket chain; temporary: next on overflow list
    union {
        cell *left;                   // node: first child
        struct element_table *table;  // ARRAY: its elements by integer subscript, or null
        cell *indexed_by;             // element: the array whose table holds it, or null
    };
    cell *right;             // node: second child; ARRAY: newest element;
                             // element: next older element; PARAM: current binding
                             // (a binding whose link is set stands for that variable
                             // or array, as array_operand follows it)
    union {
        int32_t ival;
        double rval;
        char *sval;
        builtin_handler handler;  // BUILTIN and GETLINE symbols
        cell *function;           // CALL symbol: its FUNC node (null until defined)
        re_compiled *regex;       // REGEX node or cell
        uint16_t token;           // KEYWORD symbol: its token code
        void *pointer;
    } value;

    // Symbol-table bookkeeping (symbols only).
    cell **chain_prev;       // the pointer that points at this symbol; null when not in the table
    union {
        cell **element_prev;     // element: the pointer that points at it in its array's list
        const char *name_elsewhere;  // NAME_ELSEWHERE: the name's text (never an element)
    };
};

// Where a cell keeps its name.  A symbol's name follows its record (so the
// record needs no pointer to it); a parameter's binding, which is no
// symbol, uses the name of its formal; nodes, constants and temporaries
// have none.
enum : uint8_t {
    NAME_NONE = 0,
    NAME_AFTER_RECORD = 1,
    NAME_ELSEWHERE = 2,
};
// The longest name a cell can keep (name_length's width).
inline constexpr uint32_t NAME_LENGTH_LIMIT = (uint32_t{1} << 30) - 1;

// The text of a symbol's name, which follows its record, NUL-terminated.
inline const char *symbol_name(const cell *symbol) { return reinterpret_cast<const char *>(symbol + 1); }
inline bool has_name(const cell *c) { return c->name_place != NAME_NONE; }
// The name of any cell, NUL-terminated: "" for one without a name.
inline const char *cell_name(const cell *c) {
    if (c->name_place == NAME_AFTER_RECORD)
        return symbol_name(c);
    return c->name_place == NAME_ELSEWHERE ? c->name_elsewhere : "";
}

// The shared empty string: a cell is never assigned exactly when it holds
// V_STR and value.sval == empty_string.
extern char empty_string[1];

inline bool is_unset(const cell *c) {
    return (c->flags & V_STR) && c->value.sval == empty_string;
}
