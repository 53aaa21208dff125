// Allocation of cells and texts.
#include "tewl/values/storage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "regex/regex.h"

namespace {

// Records made before running (constants, nodes, shared cells) and symbols
// that left the table while the tree still refers to them.  The list is
// never destroyed, so the records stay reachable until the process ends.
std::vector<cell *> &permanent_cells = *new std::vector<cell *>;

} // namespace

void *checked_malloc(std::size_t size) {
    void *block = std::malloc(size ? size : 1);
    if (!block)
        report_error("insufficient memory for string storage");
    return block;
}

char *copy_text(const char *text, std::size_t length) {
    char *copy = static_cast<char *>(checked_malloc(length + 1));
    if (length)
        std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

cell *allocate_symbol(uint16_t kind, const char *name, std::size_t length) {
    cell *symbol = static_cast<cell *>(checked_malloc(sizeof(cell) + length + 1));
    std::memset(symbol, 0, sizeof(cell));
    symbol->kind = kind;
    symbol->name = reinterpret_cast<char *>(symbol + 1);
    std::memcpy(symbol->name, name, length);
    symbol->name[length] = '\0';
    symbol->name_length = static_cast<uint32_t>(length);
    return symbol;
}

cell *allocate_cell(bool permanent) {
    cell *c = static_cast<cell *>(checked_malloc(sizeof(cell)));
    std::memset(c, 0, sizeof(cell));
    if (permanent)
        remember_permanent(c);
    return c;
}

void release_contents(cell *c) {
    if (c->kind == REGEX && c->value.regex) {
        re_free(c->value.regex);
        std::free(c->value.regex);
        c->value.regex = nullptr;
        return;
    }
    if ((c->flags & V_OWNED) && (c->flags & V_STR)) {
        std::free(c->value.sval);
        c->value.sval = empty_string;
        c->length = 0;
    }
    c->flags &= ~V_OWNED;
}

void remember_permanent(cell *c) { permanent_cells.push_back(c); }

void free_permanent_cells() {
    for (cell *c : permanent_cells) {
        release_contents(c);
        std::free(c);
    }
    permanent_cells.clear();
    permanent_cells.shrink_to_fit();
}
