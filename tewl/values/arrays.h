// tewl's values layer (tewl/values/): arrays.  An element is a symbol named
// by its array's name, "[" and its subscript text, on its array's element
// list (newest first) and, for integer subscripts, in the array's table.
// Deleted elements are retired for a while before they are freed, so that
// a value that still points at one stays readable.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tewl/base/cell.h"
#include "tewl/values/symbols.h"

// The name of array[subscripts]: array name, "[", subscript texts joined by
// SUBSEP.  The text lives in a static buffer until the next call.
const char *elemname(cell *array, cell *subscripts, uint32_t *length);
// The array an operand stands for: PARAM bindings followed, a never-assigned
// variable turned into an ARRAY; else "scalar ... cannot be used as array".
// Inline for an operand that is an array already, the usual case.
cell *resolve_array_operand(cell *operand);
inline cell *array_operand(cell *operand) {
    return operand->kind == ARRAY ? operand : resolve_array_operand(operand);
}
// Installed by the interpreter: a variable (or a parameter's binding) has
// just become an array, so that the parameters that stand for it become
// arrays too.  Null: nothing to tell.
extern void (*variable_became_array)(cell *variable);
enum element_mode { ELEMENT_REFERENCE, ELEMENT_TEST };
// INDEX and IN: the element of array_operand(array) (created and linked),
// or the true/false cell.
cell *element_reference(cell *array, cell *subscripts, element_mode mode);
// The element of `array` whose subscript text is `key` (created and linked).
cell *element_for_key(cell *array, const char *key, uint32_t length);
// Refills an array with the elements 1, 2, ... (split): the array is
// emptied, and element(k) asked for k = 1, 2, ... in turn gives each
// element as if it had been created anew, taking over an old element of
// that subscript where there is one; finish() deletes the old elements not
// taken over.  The result is that of deleting every element first.
class element_refill {
public:
    explicit element_refill(cell *array);
    ~element_refill() { finish(); }
    element_refill(const element_refill &) = delete;
    element_refill &operator=(const element_refill &) = delete;
    cell *element(uint32_t k) {
        if (k <= in_place_count_) {
            made_ = k;
            return in_place_[k - 1];
        }
        return new_element(k);
    }
    void finish();

private:
    cell *new_element(uint32_t k);

    cell *array_;
    // While the old elements are used in place: they are in_place_[0 ..
    // in_place_count_ - 1] (null and 0 otherwise).
    cell **in_place_ = nullptr;
    uint32_t in_place_count_ = 0;
    uint32_t old_count_ = 0;   // old elements 1 .. old_count_ can be taken over
    uint32_t made_ = 0;        // elements 1 .. made_ given out
    bool foreign_ = false;     // an element given out is on another array's list
};
// Makes the array's list hold `count` (at least 1) elements in that order.
void relink_elements(cell *array, cell **elements, std::size_t count);
// The key of an element (its name without "array[").
const char *element_key(const cell *array, const cell *element, uint32_t *length);
void delete_element(cell *element);
void delete_all_elements(cell *array);
// Retired elements wait on a list, oldest first (through right and
// element_prev, which no list of an array uses then).  Removing the oldest
// from the symbol table returns false when there is none.
extern cell *oldest_retired;
bool remove_oldest_retired();
// Empties that list without looking at it (everything is being freed).
void forget_retired_elements();
// A retired element (kind RETIRED) becomes a VAR again where a new symbol
// of its name would be; without keep_text it holds the never-assigned
// value, with it the owned text it kept (the caller overwrites it).
void revive_element(cell *element, bool keep_text);
// An element leaves the table of the array that indexes it (before it is
// removed from the symbol table); returns the number its name ends in.
name_number forget_indexed_element(cell *element);
// Frees an array's table without looking at its elements (everything is
// being freed).
void free_element_table(cell *array);
