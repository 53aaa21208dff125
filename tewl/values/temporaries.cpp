// Temporaries: while the program runs, unnamed value cells come from a
// fixed block used in order; when it is used up they are allocated one by
// one on an overflow list.  One release frees them all.  Before running,
// cells are allocated individually and are permanent.
#include <cstdlib>
#include <cstring>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/values/storage.h"

int hold_count;

unsigned temporary_pool_used;
cell *temporary_overflow_list;

namespace {

cell pool[TEMPORARY_POOL_SIZE];
// Room for the short text of each pool cell: a short result (a character
// of substr, a small number's text) needs no allocation of its own.
char pool_texts[TEMPORARY_POOL_SIZE][SHORT_TEXT_ROOM];

} // namespace

char *short_text_room(const cell *c, std::size_t length) {
    auto at = reinterpret_cast<uintptr_t>(c), first = reinterpret_cast<uintptr_t>(pool);
    if (length >= SHORT_TEXT_ROOM || at - first >= sizeof pool)
        return nullptr;
    return pool_texts[(at - first) / sizeof(cell)];
}

bool is_known_temporary(const cell *c) {
    auto at = reinterpret_cast<uintptr_t>(c), first = reinterpret_cast<uintptr_t>(pool);
    return at - first < sizeof pool || c == temporary_overflow_list;
}

namespace {

// Released overflow cells kept for the next overflow (a recursion inside
// an operand that holds the temporaries overflows the pool call after
// call), at most SPARE_LIMIT of them.
constexpr unsigned SPARE_LIMIT = 256;
cell *spare_cells;
unsigned spare_count;

// A permanent cell before running, a temporary on the overflow list once
// the pool is used up: out of line, so that taking a pool cell saves no
// registers.
[[gnu::noinline]] cell *new_cell_outside_pool(uint16_t kind) {
    cell *c;
    if (running && spare_cells) {
        c = spare_cells;
        spare_cells = c->link;
        --spare_count;
        std::memset(c, 0, sizeof(cell));
    } else {
        c = allocate_cell(!running);
    }
    if (running) {
        c->link = temporary_overflow_list;
        temporary_overflow_list = c;
    }
    c->kind = kind;
    return c;
}

} // namespace

// Out of line, as its callers are many: what is inlined is the call.
[[gnu::noinline]] cell *new_cell(uint16_t kind) {
    if (!running || temporary_pool_used >= TEMPORARY_POOL_SIZE)
        return new_cell_outside_pool(kind);
    cell *c = &pool[temporary_pool_used++];
    std::memset(c, 0, sizeof(cell));
    c->kind = kind;
    return c;
}

void release_temporaries() {
    if (hold_count != 0)
        return;
    forget_borrowed_texts();
    for (unsigned i = 0; i < temporary_pool_used; ++i)
        if ((pool[i].flags & V_OWNED) || pool[i].kind == REGEX)
            release_contents(&pool[i]);
    temporary_pool_used = 0;
    while (temporary_overflow_list) {
        cell *c = temporary_overflow_list;
        temporary_overflow_list = c->link;
        release_contents(c);
        if (spare_count < SPARE_LIMIT) {
            c->link = spare_cells;
            spare_cells = c;
            ++spare_count;
        } else {
            std::free(c);
        }
    }
}
