// Storage of cells and texts for the front end and the value layer.  Every
// allocation failure is the fatal "insufficient memory for string storage".
#pragma once

#include <cstddef>
#include <cstdint>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/values.h"

void *checked_malloc(std::size_t size);
// A malloc'd NUL-terminated copy of `length` bytes.
char *copy_text(const char *text, std::size_t length);

// The room a temporary of the pool has for a text of `length` bytes and
// its terminator, valid until the temporaries are released; null for any
// other cell or a longer text.  A text kept there is not owned.
constexpr std::size_t SHORT_TEXT_ROOM = 32;
char *short_text_room(const cell *c, std::size_t length);

// A zeroed symbol record with its name stored after it (not in the table).
cell *allocate_symbol(uint16_t kind, const char *name, std::size_t length);
// A zeroed record without a name, allocated individually; with `permanent`
// it is remembered so that reset_symbol_table can free it.
cell *allocate_cell(bool permanent);
// Frees a symbol made by allocate_symbol and what it owns (its record may
// be kept for the next symbol of its size).
void release_symbol(cell *symbol);
// Frees what a cell owns: its text (V_OWNED) or its compiled expression.
void release_contents(cell *c);
// Takes over a record removed from the table but still referenced.
void remember_permanent(cell *c);
// Frees every remembered record and every kept symbol record.
void free_permanent_cells();
