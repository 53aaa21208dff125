// tewl's values layer (tewl/values/): temporaries and borrowed texts.
// While a program runs, every value an expression makes is a temporary: a
// cell of a fixed pool (or of an overflow list) freed all at once by
// release_temporaries before a statement, unless a caller holds them
// (hold_count).  Before running, new cells are permanent.
#pragma once

#include <cstdint>

#include "tewl/base/cell.h"
#include "tewl/profile.h"

// Frees the owned texts and compiled expressions of the temporaries made
// since the last release and resets the pool; nothing while hold_count != 0.
// Kept out of line: its callers test for it on every statement and loop
// step, and inlined, its loop costs those hot paths saved registers.
[[gnu::noinline, gnu::cold]] void release_temporaries();
// Pool cells in use and the cells allocated after it ran out (read inline
// before every statement).
extern unsigned temporary_pool_used;
extern cell *temporary_overflow_list;
inline bool temporaries_overflowed() { return temporary_overflow_list != nullptr; }
// A quarter of the pool or more is in use (or it overflowed).
inline bool temporaries_piling_up() {
    return temporary_pool_used >= TEMPORARY_POOL_SIZE / 4 || temporary_overflow_list != nullptr;
}
extern int hold_count;
// Whether the cell is known to be a temporary of the run: one of the pool,
// or the newest on the overflow list (an older overflow cell is not told
// apart from a permanent one).
bool is_known_temporary(const cell *c);

// Borrowed texts (borrowed_texts.cpp).  A temporary made over text in a
// buffer that later steps rewrite (the record, the fields) is noted as a
// borrower.  Before bytes in [begin, end) change, the owner of the buffer
// either has every borrower whose text (or its terminator) lies there take
// a private copy, or, when texts_borrowed_from says some value uses them,
// leaves those bytes alone.  Borrowers are forgotten when the temporaries
// are released and between top-level statements, when none can be in use.
struct borrower_list {
    cell **items = nullptr;
    unsigned count = 0, capacity = 0;
};
extern borrower_list borrowers;
void grow_borrower_list();
inline void note_borrowed_text(cell *value) {
    if (borrowers.count == borrowers.capacity)
        grow_borrower_list();
    borrowers.items[borrowers.count++] = value;
}
inline void forget_borrowed_texts() { borrowers.count = 0; }
bool texts_borrowed_from(const char *begin, const char *end);
void copy_borrowed_texts(const char *begin, const char *end);
