// Values that borrow their text from a buffer the interpreter rewrites (the
// record and the field buffer).  Making such a value copies nothing; the
// copy is made only when the buffer is about to change while the value may
// still be used, so that no value ever reads text that has been replaced or
// freed.
#include <vector>

#include "tewl/values/cell.h"
#include "tewl/values/storage.h"

namespace {

std::vector<cell *> borrowers;

bool borrows_from(const cell *value, const char *begin, const char *end) {
    return value->kind == VALUE && (value->flags & (V_STR | V_OWNED)) == V_STR &&
           value->value.sval < end && value->value.sval + value->length + 1 > begin;
}

} // namespace

void note_borrowed_text(cell *value) { borrowers.push_back(value); }

void copy_borrowed_texts(const char *begin, const char *end, const cell *spared) {
    std::size_t kept = 0;
    for (cell *value : borrowers) {
        if (value == spared || !borrows_from(value, begin, end)) {
            borrowers[kept++] = value;
            continue;
        }
        value->value.sval = copy_text(value->value.sval, value->length);
        value->flags |= V_OWNED;
    }
    borrowers.resize(kept);
}

void forget_borrowed_texts() { borrowers.clear(); }
