// Arithmetic, concatenation and the in-place forms of assignment that the
// evaluator uses (arith.cpp, concat.cpp).
#pragma once

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"

// The result of arithmetic before it becomes a cell.
// (16 bytes, so it travels in registers.)
struct number {
    bool real;
    union {
        int32_t integer;
        double value;
    };
};
inline number integer_number(int32_t i) {
    number n;
    n.real = false;
    n.integer = i;
    return n;
}
inline number real_number(double r) {
    number n;
    n.real = true;
    n.value = r;
    return n;
}

// ADD ... MOD of two operands (nodes or values) as a number.
number arithmetic_number(uint16_t kind, cell *left, cell *right);
// Stores a number into a variable or element (RS and FS through assigncell).
void store_number(cell *variable, number n);

// ADD ... MOD of two operands (nodes or values): integer arithmetic while
// both are integral and nothing overflows, reals otherwise.
cell *arithmetic(uint16_t kind, cell *left, cell *right);
// A CONCAT chain, evaluated from the right into one buffer.
cell *concatenation(cell *node);
// v = v x ...: appends to v's own text when v owns it (spare capacity kept,
// so growing a string costs amortised linear time); null when not possible.
cell *append_in_place(cell *target, cell *concat);
// a[k] op= y with a side-effect-free subscript and y: the element is found once.
cell *compound_element_assignment(cell *target, cell *source);
// True when evaluating the expression cannot change any variable, field or
// stream (so evaluating it once or twice gives the same result): operators,
// variables, fields and the built-in functions that only compute.
bool pure_expression(const cell *node);
