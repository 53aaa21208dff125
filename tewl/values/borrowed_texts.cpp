// Values that borrow their text from a buffer the interpreter rewrites (the
// record and the field buffer).  Making such a value copies nothing; before
// the buffer changes while the value may still be used, either the value
// takes a copy or the buffer is kept as it is, so that no value ever reads
// text that has been replaced or freed.
#include <cstdlib>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/values/storage.h"

borrower_list borrowers;

namespace {

bool borrows_from(const cell *value, const char *begin, const char *end) {
    return value->kind == VALUE && (value->flags & (V_STR | V_OWNED)) == V_STR &&
           value->value.sval < end && value->value.sval + value->length + 1 > begin;
}

} // namespace

void grow_borrower_list() {
    unsigned capacity = borrowers.capacity ? 2 * borrowers.capacity : 64;
    void *items = std::realloc(borrowers.items, capacity * sizeof(cell *));
    if (!items)
        report_error("insufficient memory for string storage");
    borrowers.items = static_cast<cell **>(items);
    borrowers.capacity = capacity;
}

bool texts_borrowed_from(const char *begin, const char *end) {
    for (unsigned i = 0; i < borrowers.count; ++i)
        if (borrows_from(borrowers.items[i], begin, end))
            return true;
    return false;
}

void copy_borrowed_texts(const char *begin, const char *end) {
    unsigned kept = 0;
    for (unsigned i = 0; i < borrowers.count; ++i) {
        cell *value = borrowers.items[i];
        if (!borrows_from(value, begin, end)) {
            borrowers.items[kept++] = value;
            continue;
        }
        value->value.sval = copy_text(value->value.sval, value->length);
        value->flags |= V_OWNED;
    }
    borrowers.count = kept;
}
