// Loops, for-in, delete and the return value (loops.cpp, functions.cpp).
#pragma once

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/values.h"

// The statements are kept out of line: inlined into the statement loop
// (the program is optimised across files), they made every statement save
// and restore the registers they use.
[[gnu::noinline]] int run_while(cell *statement);   // WHILE and DO
[[gnu::noinline]] int run_for(cell *statement);
[[gnu::noinline]] int run_forin(cell *statement);
[[gnu::noinline]] void run_delete(cell *statement);
// Removes the elements of an array (split, delete) without disturbing the
// for-in loops that walk it.
void clear_array(cell *array);
// Ends the for-in loops that walk the array (its elements are replaced).
void end_walks(cell *array);
// RETURN: leaves the expression's value for the call (functions.cpp).
[[gnu::noinline]] int run_return(cell *statement);
// Forgets the for-in loops in progress (next and exit leave them).
void abandon_walks();
// The array a parameter or array operand works on, for delete, split and
// asort: null when the operand is not (and cannot become) an array.
cell *array_target(cell *operand);
