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

// Every symbol record has a 32-bit reference (the symbol index keeps
// those, half a word each, instead of addresses).  Records lie in pages of
// PAGE_SIZE bytes numbered by the page table: a reference is the page
// number times REFS_PER_PAGE plus the record's offset in its page in
// 8-byte steps.  A block of carved records is SYMBOL_BLOCK_SIZE /
// PAGE_SIZE consecutive pages, so a reference runs on across the block; a
// record allocated by itself has a page of its own, and keeps its page
// number in the word before it.  Page 0 is never used: no reference is 0.
constexpr std::size_t PAGE_SIZE = std::size_t{REFS_PER_PAGE} * 8;
constexpr uint32_t PAGES_PER_BLOCK = SYMBOL_BLOCK_SIZE / PAGE_SIZE;
constexpr uint32_t PAGE_LIMIT = uint32_t{1} << (32 - REF_PAGE_SHIFT);
static_assert(PAGE_SIZE == std::size_t{1} << (REF_PAGE_SHIFT + 3));

struct symbol_blocks {
    char *block = nullptr;   // the newest block; its first word points at the one before
    std::size_t used = SYMBOL_BLOCK_SIZE;
    record_ref block_ref = 0;   // the reference of the block's first byte
    cell *spare[LARGEST_CARVED / 8 + 1] = {};   // released records by size / 8, through link
};
symbol_blocks carved;

std::vector<uint32_t> &free_pages = *new std::vector<uint32_t>;   // pages of records freed

std::size_t symbol_record_size(std::size_t name_length) { return (sizeof(cell) + name_length + 1 + 7) / 8 * 8; }

bool is_carved(std::size_t size) { return CARVE_SYMBOLS && size <= LARGEST_CARVED; }

void set_page(uint32_t page, char *start) {
    record_pages.origin[page] = reinterpret_cast<uintptr_t>(start) - uintptr_t{page} * PAGE_SIZE;
}

// `count` new consecutive pages starting at `base`; returns the first.
uint32_t add_pages(char *base, uint32_t count) {
    if (record_pages.count + count > PAGE_LIMIT)
        report_error("insufficient memory for string storage");
    if (record_pages.count + count > record_pages.capacity) {
        uint32_t grown = record_pages.capacity ? record_pages.capacity : 256;
        while (grown < record_pages.count + count)
            grown *= 2;
        void *bigger = std::realloc(record_pages.origin, grown * sizeof(uintptr_t));
        if (!bigger)
            report_error("insufficient memory for string storage");
        record_pages.origin = static_cast<uintptr_t *>(bigger);
        record_pages.capacity = grown;
    }
    if (record_pages.count == 0)
        record_pages.origin[record_pages.count++] = 0;   // page 0: no record
    uint32_t first = record_pages.count;
    for (uint32_t i = 0; i < count; ++i)
        set_page(first + i, base + i * PAGE_SIZE);
    record_pages.count += count;
    return first;
}

// A released carved record keeps its reference in its length field.
void *carve(std::size_t size, record_ref *ref) {
    if (cell *spare = carved.spare[size / 8]) {
        carved.spare[size / 8] = spare->link;
        *ref = spare->length;
        return spare;
    }
    if (carved.used + size > SYMBOL_BLOCK_SIZE) {
        char *block = static_cast<char *>(checked_malloc(SYMBOL_BLOCK_SIZE));
        std::memcpy(block, &carved.block, sizeof carved.block);
        carved.block = block;
        carved.used = sizeof(cell *);
        carved.block_ref = add_pages(block, PAGES_PER_BLOCK) * REFS_PER_PAGE;
    }
    void *record = carved.block + carved.used;
    *ref = carved.block_ref + static_cast<record_ref>(carved.used / 8);
    carved.used += size;
    return record;
}

// A record with a page of its own, its page number in the word before it.
void *allocate_alone(std::size_t size, record_ref *ref) {
    char *room = static_cast<char *>(checked_malloc(size + 8));
    uint32_t page;
    if (!free_pages.empty()) {
        page = free_pages.back();
        free_pages.pop_back();
        set_page(page, room + 8);
    } else {
        page = add_pages(room + 8, 1);
    }
    std::memcpy(room, &page, sizeof page);
    *ref = page * REFS_PER_PAGE;
    return room + 8;
}

void free_alone(cell *symbol, bool reuse_page) {
    char *room = reinterpret_cast<char *>(symbol) - 8;
    if (reuse_page) {
        uint32_t page;
        std::memcpy(&page, room, sizeof page);
        record_pages.origin[page] = 0;
        free_pages.push_back(page);
    }
    std::free(room);
}

void free_carved_blocks() {
    while (carved.block) {
        char *before;
        std::memcpy(&before, carved.block, sizeof before);
        std::free(carved.block);
        carved.block = before;
    }
    carved = symbol_blocks{};
    std::free(record_pages.origin);
    record_pages = page_table{};
    free_pages.clear();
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

page_table record_pages;

cell *allocate_symbol(uint16_t kind, const char *name, std::size_t length, record_ref *ref) {
    if (length > NAME_LENGTH_LIMIT)
        report_error("insufficient memory for string storage");
    std::size_t size = symbol_record_size(length);
    cell *symbol = static_cast<cell *>(is_carved(size) ? carve(size, ref) : allocate_alone(size, ref));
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

void release_symbol(cell *symbol, record_ref ref) {
    release_contents(symbol);
    std::size_t size = symbol_record_size(symbol->name_length);
    if (!is_carved(size)) {
        free_alone(symbol, true);
        return;
    }
    symbol->link = carved.spare[size / 8];
    symbol->length = ref;
    carved.spare[size / 8] = symbol;
}

void discard_symbol(cell *symbol) {
    release_contents(symbol);
    if (!is_carved(symbol_record_size(symbol->name_length)))
        free_alone(symbol, false);
}

void remember_permanent(cell *c) { permanent_cells.push_back(c); }

void free_permanent_cells() {
    for (cell *c : permanent_cells) {
        if (c->name_place == NAME_AFTER_RECORD) {
            discard_symbol(c);
        } else {
            release_contents(c);
            std::free(c);
        }
    }
    permanent_cells.clear();
    permanent_cells.shrink_to_fit();
    free_carved_blocks();
}
