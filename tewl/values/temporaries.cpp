// Temporaries: while the program runs, unnamed value cells come from a
// fixed block used in order; when it is used up they are allocated one by
// one on an overflow list.  One release frees them all.  Before running,
// cells are allocated individually and are permanent.
#include <cstdlib>
#include <cstring>

#include "tewl/values/cell.h"
#include "tewl/values/storage.h"

int hold_count;

namespace {

cell pool[TEMPORARY_POOL_SIZE];
unsigned pool_used;
cell *overflow_list;

} // namespace

cell *new_cell(uint16_t kind) {
    cell *c;
    if (!running) {
        c = allocate_cell(true);
    } else if (pool_used < TEMPORARY_POOL_SIZE) {
        c = &pool[pool_used++];
        std::memset(c, 0, sizeof(cell));
    } else {
        c = allocate_cell(false);
        c->link = overflow_list;
        overflow_list = c;
    }
    c->kind = kind;
    return c;
}

bool temporaries_overflowed() { return overflow_list != nullptr; }
bool temporaries_piling_up() { return pool_used >= TEMPORARY_POOL_SIZE / 4 || overflow_list != nullptr; }

void release_temporaries() {
    if (hold_count != 0)
        return;
    forget_borrowed_texts();
    for (unsigned i = 0; i < pool_used; ++i)
        if ((pool[i].flags & V_OWNED) || pool[i].kind == REGEX)
            release_contents(&pool[i]);
    pool_used = 0;
    while (overflow_list) {
        cell *c = overflow_list;
        overflow_list = c->link;
        release_contents(c);
        std::free(c);
    }
}
