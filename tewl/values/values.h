// tewl's values layer (tewl/values/): values and their conversions.  The
// front end makes constants, the interpreter temporaries and stores; both
// read values through exprint, exprreal and exprstring.  Numbers convert to
// text through a shared conversion buffer; strings to numbers by the
// strtol/strtod rules.  The interpreter installs the services below, which
// assignment and the conversions of nodes call back into.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <malloc.h>

#include "tewl/base/cell.h"

// Options of make_string.
enum : unsigned {
    S_COPY = 1,      // copy the text into storage the cell owns
    S_ADOPT = 2,     // the cell takes ownership of malloc'd text
    S_CLASSIFY = 4,  // set the numeric marks with classify
};

cell *make_int(int32_t value);
cell *make_real(double value);
cell *make_string(const char *text, uint32_t length, unsigned options);

// A new cell of `kind` with V_EXPR set (nodes) or a value cell: before
// running it is permanent, while running it is a temporary.
cell *new_cell(uint16_t kind);

// V_STR, V_STR|V_INTLIKE or V_STR|V_REALLIKE for the text.
uint16_t classify(const char *text, std::size_t length);

// Conversions.  Nodes (V_EXPR) are evaluated first, PARAM cells replaced by
// their binding.  exprstring's text lives in the conversion buffer when the
// value is a number (valid until the next conversion of a number).
int32_t exprint(cell *c);
double exprreal(cell *c);
const char *exprstring(cell *c, uint32_t *length = nullptr);
// The same conversions on a cell that is already a value (VALUE or VAR).
int32_t value_int(const cell *c);
double value_real(const cell *c);
const char *value_string(const cell *c, uint32_t *length = nullptr);
// Text of a number in the conversion buffer.
const char *int_text(int32_t value, uint32_t *length);
const char *real_text(double value, uint32_t *length);
// String-to-number rules (base-10 strtol clamped to 32 bits; strtod).
int32_t text_to_int(const char *text, std::size_t length);
double text_to_real(const char *text, std::size_t length);

// Resolves a cell to a value: evaluates nodes, follows PARAM bindings.
// `operation` names the caller in the internal error message.
cell *resolve_value(cell *c, const char *operation);

// Stores a copy of src's value into dest (RS and FS side effects).
cell *assigncell(cell *dest, cell *src);
// Copies `length` bytes, at most 16, without a call; every byte is read
// before any is written, so the two may overlap.
inline void copy_short_text(char *to, const char *from, uint32_t length) {
    if (length >= 8) {
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + length - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + length - 8, &tail, 8);
    } else if (length >= 4) {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + length - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + length - 4, &tail, 4);
    } else if (length) {
        char first = from[0], middle = from[length / 2], last = from[length - 1];
        to[0] = first;
        to[length / 2] = middle;
        to[length - 1] = last;
    }
}
// Copies `length` bytes, short ones without a call (the two do not overlap).
inline void copy_text_bytes(char *to, const char *from, uint32_t length) {
    if (length <= 16)
        copy_short_text(to, from, length);
    else
        std::memcpy(to, from, length);
}

// Whether dest owns a text with room for `length` bytes and a NUL.
inline bool owned_text_has_room(const cell *dest, uint32_t length) {
    return (dest->flags & (V_STR | V_OWNED)) == (V_STR | V_OWNED) &&
           (length <= dest->length || malloc_usable_size(dest->value.sval) > length);
}

// Sets dest to a copy of `length` bytes at `text` as a plain string (not
// classified), reusing its owned text when that has room, as assigncell
// does.  A short text that fits where dest's own text is (split's fields,
// stored into the elements of the last split) is copied inline.
void store_text_copy(cell *dest, const char *text, uint32_t length);
inline void store_plain_text(cell *dest, const char *text, uint32_t length) {
    if (length > 16 || !owned_text_has_room(dest, length)) {
        store_text_copy(dest, text, length);
        return;
    }
    char *to = dest->value.sval;
    copy_short_text(to, text, length);
    to[length] = '\0';
    dest->length = length;
    dest->flags = (dest->flags & (V_SPECIAL | V_LINKED)) | V_STR | V_OWNED;
}
// Frees dest's owned text (if any) and clears V_OWNED.
void release_text(cell *c);

// ---------------------------------------------------------------------------
// Services the interpreter installs at start-up (null: not installed).

// Evaluates a node (exprreduce).
extern cell *(*evaluate_node)(cell *node);
// RS was assigned: select the record reader by its text.
extern void (*record_separator_changed)(const char *text, uint32_t length);
// FS was assigned: select the field splitter (and compile the expression).
extern void (*field_separator_changed)(const char *text, uint32_t length);
