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

// Released symbol records, by the size of the allocator's block that holds
// them (16 bytes apart), kept for the next symbols of that size: creating
// and deleting array elements then costs no allocator call.  A sanitizer
// build frees them, so that a use after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool KEEP_SPARE_SYMBOLS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool KEEP_SPARE_SYMBOLS = false;
#else
constexpr bool KEEP_SPARE_SYMBOLS = true;
#endif
#else
constexpr bool KEEP_SPARE_SYMBOLS = true;
#endif
constexpr std::size_t SPARE_SIZES = 8;
cell *spare_symbols[SPARE_SIZES];   // chained through link

// The allocator's blocks carry 8 bytes of their own and come in steps of
// 16: asking for 16k + 8 bytes fills a block exactly.
std::size_t symbol_record_size(std::size_t name_length) {
    std::size_t needed = sizeof(cell) + name_length + 1;
    return (needed + 8 + 15) / 16 * 16 - 8;
}

std::size_t spare_size_class(std::size_t name_length) {
    return (symbol_record_size(name_length) - symbol_record_size(0)) / 16;
}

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
    std::size_t size_class = spare_size_class(length);
    cell *symbol;
    if (size_class < SPARE_SIZES && spare_symbols[size_class]) {
        symbol = spare_symbols[size_class];
        spare_symbols[size_class] = symbol->link;
    } else {
        symbol = static_cast<cell *>(checked_malloc(symbol_record_size(length)));
    }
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

void release_symbol(cell *symbol) {
    release_contents(symbol);
    std::size_t size_class = spare_size_class(symbol->name_length);
    if (!KEEP_SPARE_SYMBOLS || size_class >= SPARE_SIZES) {
        std::free(symbol);
        return;
    }
    symbol->link = spare_symbols[size_class];
    spare_symbols[size_class] = symbol;
}

void remember_permanent(cell *c) { permanent_cells.push_back(c); }

void free_permanent_cells() {
    for (cell *c : permanent_cells) {
        release_contents(c);
        std::free(c);
    }
    permanent_cells.clear();
    permanent_cells.shrink_to_fit();
    for (cell *&spare : spare_symbols)
        while (spare) {
            cell *next = spare->link;
            std::free(spare);
            spare = next;
        }
}
