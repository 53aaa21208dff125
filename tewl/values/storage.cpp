// Allocation of cells and texts.
#include "tewl/values/storage.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "regex/regex.h"
#include "tewl/values/arrays.h"

namespace {

// Records made before running (constants, nodes, shared cells) and symbols
// that left the table while the tree still refers to them.  The list is
// never destroyed, so the records stay reachable until the process ends.
std::vector<cell *> &permanent_cells = *new std::vector<cell *>;

// Symbol records are carved from blocks of 64 KB in steps of 8 bytes,
// without the allocator's own header per record, and a released record
// waits on the list of its size for the next symbol of that size (so
// creating and deleting array elements costs no allocator call).  A
// sanitizer build takes every record from the allocator and frees it, so
// that a use after release is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CARVE_SYMBOLS = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool CARVE_SYMBOLS = false;
#else
constexpr bool CARVE_SYMBOLS = true;
#endif
#else
constexpr bool CARVE_SYMBOLS = true;
#endif
constexpr std::size_t SYMBOL_BLOCK_SIZE = 64 * 1024;
constexpr std::size_t LARGEST_CARVED = 512;   // larger records come from the allocator

struct symbol_blocks {
    char *block = nullptr;   // the newest block; its first word points at the one before
    std::size_t used = SYMBOL_BLOCK_SIZE;
    cell *spare[LARGEST_CARVED / 8 + 1] = {};   // released records by size / 8, through link
};
symbol_blocks carved;

std::size_t symbol_record_size(std::size_t name_length) { return (sizeof(cell) + name_length + 1 + 7) / 8 * 8; }

bool is_carved(std::size_t size) { return CARVE_SYMBOLS && size <= LARGEST_CARVED; }

void *carve(std::size_t size) {
    if (cell *spare = carved.spare[size / 8]) {
        carved.spare[size / 8] = spare->link;
        return spare;
    }
    if (carved.used + size > SYMBOL_BLOCK_SIZE) {
        char *block = static_cast<char *>(checked_malloc(SYMBOL_BLOCK_SIZE));
        std::memcpy(block, &carved.block, sizeof carved.block);
        carved.block = block;
        carved.used = sizeof(cell *);
    }
    void *record = carved.block + carved.used;
    carved.used += size;
    return record;
}

void free_carved_blocks() {
    while (carved.block) {
        char *before;
        std::memcpy(&before, carved.block, sizeof before);
        std::free(carved.block);
        carved.block = before;
    }
    carved = symbol_blocks{};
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
    if (length > NAME_LENGTH_LIMIT)
        report_error("insufficient memory for string storage");
    std::size_t size = symbol_record_size(length);
    cell *symbol = static_cast<cell *>(is_carved(size) ? carve(size) : checked_malloc(size));
    std::memset(symbol, 0, sizeof(cell));
    symbol->kind = kind;
    char *text = reinterpret_cast<char *>(symbol + 1);
    std::memcpy(text, name, length);
    text[length] = '\0';
    symbol->name_length = static_cast<uint32_t>(length);
    symbol->name_place = NAME_AFTER_RECORD;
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
    if (c->kind == ARRAY && c->table)
        free_element_table(c);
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
    std::size_t size = symbol_record_size(symbol->name_length);
    if (!is_carved(size)) {
        std::free(symbol);
        return;
    }
    symbol->link = carved.spare[size / 8];
    carved.spare[size / 8] = symbol;
}

void remember_permanent(cell *c) { permanent_cells.push_back(c); }

void free_permanent_cells() {
    for (cell *c : permanent_cells) {
        if (c->name_place == NAME_AFTER_RECORD) {
            release_symbol(c);
        } else {
            release_contents(c);
            std::free(c);
        }
    }
    permanent_cells.clear();
    permanent_cells.shrink_to_fit();
    free_carved_blocks();
}
