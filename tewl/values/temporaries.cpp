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

cell *new_cell(uint16_t kind) {
    cell *c;
    if (!running) {
        c = allocate_cell(true);
    } else if (temporary_pool_used < TEMPORARY_POOL_SIZE) {
        c = &pool[temporary_pool_used++];
        std::memset(c, 0, sizeof(cell));
    } else {
        c = allocate_cell(false);
        c->link = temporary_overflow_list;
        temporary_overflow_list = c;
    }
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
        std::free(c);
    }
}
