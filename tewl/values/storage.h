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

// Symbol records are known by 32-bit references as well as by address
// (the symbol index keeps references): a reference is a page number of
// the page table times REFS_PER_PAGE plus an offset in 8-byte steps.  No
// reference is 0.
using record_ref = uint32_t;
constexpr unsigned REF_PAGE_SHIFT = 9;
constexpr uint32_t REFS_PER_PAGE = uint32_t{1} << REF_PAGE_SHIFT;
struct page_table {
    // Each page's address less 8 bytes for each reference before the
    // page's first, so that a record's address is that of its page plus 8
    // bytes for each reference (one addition, no mask).
    uintptr_t *origin = nullptr;
    uint32_t count = 0, capacity = 0;
};
extern page_table record_pages;
inline cell *symbol_at(record_ref ref) {
    return reinterpret_cast<cell *>(record_pages.origin[ref >> REF_PAGE_SHIFT] + uintptr_t{ref} * 8);
}

// A zeroed symbol record with its name stored after it (not in the
// table), and its reference.
cell *allocate_symbol(uint16_t kind, const char *name, std::size_t length, record_ref *ref);
// A zeroed record without a name, allocated individually; with `permanent`
// it is remembered so that reset_symbol_table can free it.
cell *allocate_cell(bool permanent);
// Frees a symbol made by allocate_symbol and what it owns (its record may
// be kept for the next symbol of its size, with its reference).
void release_symbol(cell *symbol, record_ref ref);
// The same when every symbol goes (reset_symbol_table): the record's
// reference is never used again.
void discard_symbol(cell *symbol);
// Frees what a cell owns: its text (V_OWNED) or its compiled expression.
void release_contents(cell *c);
// Takes over a record removed from the table but still referenced.
void remember_permanent(cell *c);
// Frees every remembered record and every kept symbol record.
void free_permanent_cells();
