// The symbol table: chains of SYMBOL_BUCKETS buckets selected by the 16-bit
// byte sum of the name, new symbols at the head of their chain.  SYMTAB
// iteration shows that order.  Finding a name never walks a chain: an
// exact-name index (open addressing, linear probing) maps every name to its
// newest symbol, and a side table maps each symbol that hides an older one
// of its name (parameters, functions named like variables) to that one, so
// the result is the one the chain walk would give.
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/values/storage.h"

char empty_string[1] = "";
unsigned long symbol_removals;
unsigned long symbol_insertions;

namespace {

cell *buckets[SYMBOL_BUCKETS];

// An index slot is 32 bits: the symbol's record reference (storage.h)
// above a `tag_bits`-bit tag of the name's mixing hash; 0 when the slot
// is free.  The tag tells most names apart without reading the symbol:
// it is the hash's bits from bit 16 on, each taken together with one of
// the low bits (exclusive or), so that names whose hashes differ only in
// the low bits (numbered names in neighbouring slots) differ in it too.
// The symbol keeps the low 16 bits itself (index_hash), so that with the
// tag they give its home slot while the index has at most 2^(16 +
// tag_bits) slots; a larger index hashes the name again where it needs the
// home.  The more pages the records take, the more bits their references
// need: the tag narrows one bit at a time to leave them room (12 bits
// while records take at most 8 MB, 9 up to 64 MB, none from 16 GB on;
// records cannot take more than 32 GB).
using index_slot = uint32_t;
constexpr unsigned WIDEST_TAG = 12;
unsigned tag_bits = WIDEST_TAG;
uint32_t tag_mask = (uint32_t{1} << WIDEST_TAG) - 1;
uint64_t ref_limit = uint64_t{1} << (32 - WIDEST_TAG);   // references below it fit beside the tag

index_slot *index_slots;
uint32_t index_capacity;  // a power of two, or 0
uint32_t index_used;
// The slot of the symbol found or entered last: deleting an element right
// after looking it up finds its slot without hashing the name again.
uint32_t last_slot;

// Each symbol that hides an older one of the same name, with that one.
struct hidden_symbol {
    cell *symbol;
    record_ref ref;
};
std::unordered_map<const cell *, hidden_symbol> &hidden_symbols = *new std::unordered_map<const cell *, hidden_symbol>;

inline record_ref slot_ref(index_slot slot) { return slot >> tag_bits; }
inline cell *slot_symbol(index_slot slot) { return symbol_at(slot_ref(slot)); }
inline uint32_t slot_tag(index_slot slot) { return slot & tag_mask; }
inline uint32_t tag_of(uint32_t mixed) { return ((mixed >> 16) ^ mixed) & tag_mask; }

index_slot make_slot(record_ref ref, uint32_t mixed) { return (ref << tag_bits) | tag_of(mixed); }

// One bit less of tag in every slot, so that references may take one bit
// more: the tag keeps its low bits.
[[gnu::cold]] void narrow_tags() {
    --tag_bits;
    ref_limit <<= 1;
    uint32_t kept = tag_mask >> 1;
    for (uint32_t i = 0; i < index_capacity; ++i)
        if (index_slot slot = index_slots[i])
            index_slots[i] = ((slot >> (tag_bits + 1)) << tag_bits) | (slot & kept);
    tag_mask = kept;
}

struct name_hash {
    uint16_t sum;    // byte sum: selects the chain
    uint32_t mixed;  // selects the index slot
};

uint64_t mix(uint64_t value) {
    value = (value ^ (value >> 32)) * 0xC4CEB9FE1A85EC53ull;
    return value ^ (value >> 29);
}

// The byte sum and a mixing hash of a name whose last `number.digits`
// characters are the decimal digits of `number.value` (none when digits is
// 0), eight bytes at a time.  The number (array subscripts such as a[1 ...
// a[99999) keeps some locality: names that differ only in the last two
// bits of their number go to neighbouring slots (one cache line), so
// walking a large array in order touches the index a line at a time, while
// blocks of four still scatter (longer blocks make long probe runs, which
// slow every insertion and removal).
name_hash hash_parts(const char *name, std::size_t length, const name_number &number) {
    std::size_t digits_start = length - number.digits;
    uint64_t sum = number.digit_sum, mixed = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t i = 0;
    for (; i + 8 <= digits_start; i += 8) {
        uint64_t word;
        std::memcpy(&word, name + i, 8);
        uint64_t pairs = (word & 0x00FF00FF00FF00FFull) + ((word >> 8) & 0x00FF00FF00FF00FFull);
        sum += (pairs * 0x0001000100010001ull) >> 48;
        mixed = (mixed ^ word) * 0xFF51AFD7ED558CCDull;
        mixed ^= mixed >> 29;
    }
    uint64_t tail = 0;
    for (unsigned shift = 0; i < digits_start; ++i, shift += 8) {
        unsigned char byte = static_cast<unsigned char>(name[i]);
        sum += byte;
        tail |= static_cast<uint64_t>(byte) << shift;
    }
    mixed = mix(mixed ^ tail);
    if (number.digits == 0)
        return {static_cast<uint16_t>(sum), static_cast<uint32_t>(mixed)};
    mixed = mix(mixed ^ ((number.value >> 2) * 0x9E3779B97F4A7C15ull) ^ (uint64_t{number.digits} << 59));
    return {static_cast<uint16_t>(sum), (static_cast<uint32_t>(mixed) & ~3u) | (number.value & 3u)};
}

// hash_parts with the trailing digits (at most nine) read from the name.
name_hash hash_of(const char *name, std::size_t length) {
    name_number number;
    uint32_t scale = 1;
    while (number.digits < length && number.digits < 9) {
        uint32_t digit = static_cast<unsigned char>(name[length - 1 - number.digits]) - uint32_t{'0'};
        if (digit > 9)
            break;
        number.value += digit * scale;
        number.digit_sum += digit + '0';
        scale *= 10;
        ++number.digits;
    }
    return hash_parts(name, length, number);
}

inline uint64_t load8(const char *at) {
    uint64_t word;
    std::memcpy(&word, at, 8);
    return word;
}
inline uint32_t load4(const char *at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

// Whether `length` bytes at `a` and `b` are the same: names of up to 16
// bytes (most are) compared inline, by their first and last words.
inline bool same_bytes(const char *a, const char *b, std::size_t length) {
    if (length > 16)
        return std::memcmp(a, b, length) == 0;
    if (length >= 8)
        return load8(a) == load8(b) && load8(a + length - 8) == load8(b + length - 8);
    if (length >= 4)
        return load4(a) == load4(b) && load4(a + length - 4) == load4(b + length - 4);
    return length == 0 || (a[0] == b[0] && a[length / 2] == b[length / 2] && a[length - 1] == b[length - 1]);
}

bool same_name(const cell *symbol, const char *name, std::size_t length) {
    return symbol->name_length == length && same_bytes(symbol_name(symbol), name, length);
}

// The slot holding `name`, or the free slot where it would go.  Inline in
// every lookup: a call costs more than the loop's usual single step.
[[gnu::always_inline]] inline uint32_t find_slot(const char *name, std::size_t length, uint32_t mixed) {
    uint32_t mask = index_capacity - 1, check = tag_of(mixed);
    for (uint32_t at = mixed & mask;; at = (at + 1) & mask) {
        index_slot slot = index_slots[at];
        if (!slot || (slot_tag(slot) == check && same_name(slot_symbol(slot), name, length)))
            return at;
    }
}

// The slot where the search for the slot's symbol starts.
// Homes for an index of mask + 1 slots, with the tag width read once (the
// slots written meanwhile might alias it).
struct home_finder {
    uint32_t mask;
    unsigned bits = tag_bits;
    uint32_t tags = tag_mask;
    bool from_tag = (mask >> 16 >> tag_bits) == 0;

    uint32_t operator()(index_slot slot) const {
        const cell *symbol = symbol_at(slot >> bits);
        if (from_tag) [[likely]] {
            uint32_t high = (slot ^ symbol->index_hash) & tags;
            return (symbol->index_hash | (high << 16)) & mask;
        }
        return hash_of(symbol_name(symbol), symbol->name_length).mixed & mask;
    }
};

void grow_index() {
    index_slot *old = index_slots;
    uint32_t old_capacity = index_capacity;
    index_capacity = old_capacity ? old_capacity * 2 : 1024;
    index_slots = static_cast<index_slot *>(checked_malloc(sizeof(index_slot) * index_capacity));
    std::memset(index_slots, 0, sizeof(index_slot) * index_capacity);
    uint32_t mask = index_capacity - 1;
    home_finder home_of{mask};
    for (uint32_t i = 0; i < old_capacity; ++i) {
        if (!old[i])
            continue;
        uint32_t at = home_of(old[i]);
        while (index_slots[at])
            at = (at + 1) & mask;
        index_slots[at] = old[i];
    }
    std::free(old);
}

// Empties slot `at` and moves later entries of its probe run back, so that
// no lookup needs tombstones.
void free_slot(uint32_t at) {
    uint32_t mask = index_capacity - 1;
    home_finder home_of{mask};
    uint32_t hole = at;
    for (uint32_t next = (hole + 1) & mask; index_slots[next]; next = (next + 1) & mask) {
        uint32_t home = home_of(index_slots[next]);
        // The entry may move into the hole when its home is not in (hole, next].
        bool home_after_hole = ((next - home) & mask) >= ((next - hole) & mask);
        if (home_after_hole) {
            index_slots[hole] = index_slots[next];
            hole = next;
        }
    }
    index_slots[hole] = 0;
}

void link_at_head(cell *symbol) {
    cell **head = &buckets[symbol->hash % SYMBOL_BUCKETS];
    symbol->link = *head;
    if (*head)
        (*head)->chain_prev = &symbol->link;
    *head = symbol;
    symbol->chain_prev = head;
}

void unlink_from_chain(cell *symbol) {
    *symbol->chain_prev = symbol->link;
    if (symbol->link)
        symbol->link->chain_prev = symbol->chain_prev;
    symbol->chain_prev = nullptr;
    symbol->link = nullptr;
}

constexpr uint32_t NO_SLOT = ~0u;

// Puts a new symbol in front of its bucket's chain and in the index;
// `free_at` is the free slot a lookup of the name has just found, if any.
void enter_symbol(cell *symbol, record_ref ref, name_hash hash, uint32_t free_at) {
    ++symbol_insertions;
    symbol->hash = hash.sum;
    symbol->index_hash = static_cast<uint16_t>(hash.mixed);
    link_at_head(symbol);
    while (ref >= ref_limit) [[unlikely]]
        narrow_tags();

    if ((index_used + 1) * 2 > index_capacity) {
        grow_index();
        free_at = NO_SLOT;
    }
    uint32_t at = free_at != NO_SLOT ? free_at : find_slot(symbol_name(symbol), symbol->name_length, hash.mixed);
    if (index_slots[at])
        hidden_symbols[symbol] = {slot_symbol(index_slots[at]), slot_ref(index_slots[at])};
    else
        ++index_used;
    index_slots[at] = make_slot(ref, hash.mixed);
    last_slot = at;
}

// The index slot that holds `symbol` or the newest symbol of its name;
// `number` is what its name ends in, when known.
uint32_t slot_of(const cell *symbol, const name_number &number) {
    if (last_slot < index_capacity && slot_symbol(index_slots[last_slot]) == symbol)
        return last_slot;
    name_hash hash = number.digits ? hash_parts(symbol_name(symbol), symbol->name_length, number)
                                   : hash_of(symbol_name(symbol), symbol->name_length);
    return find_slot(symbol_name(symbol), symbol->name_length, hash.mixed);
}

void set_unset_value(cell *symbol) {
    symbol->flags = V_STR | V_INTLIKE;
    symbol->value.sval = empty_string;
    symbol->length = 0;
}

} // namespace

namespace {

cell *symlookup(const char *name, std::size_t length, name_hash hash, bool lookup_only) {
    uint32_t at = NO_SLOT;
    if (index_capacity) {
        at = find_slot(name, length, hash.mixed);
        if (index_slots[at]) {
            last_slot = at;
            cell *symbol = slot_symbol(index_slots[at]);
            if (symbol->kind != RETIRED)
                return symbol;
            // A deleted element that waits for reuse: absent to a lookup,
            // and the symbol a creation makes.
            if (lookup_only)
                return nullptr;
            revive_element(symbol, false);
            return symbol;
        }
    }
    if (lookup_only)
        return nullptr;
    // Each new symbol lets the oldest retired element go, so that kept
    // elements never add to what the symbols would hold without them.
    if (oldest_retired && remove_oldest_retired())
        at = NO_SLOT;   // the removal may have moved index entries
    record_ref ref;
    cell *symbol = allocate_symbol(VAR, name, length, &ref);
    set_unset_value(symbol);
    enter_symbol(symbol, ref, hash, at);
    return symbol;
}

} // namespace

void narrow_index_tags(unsigned bits) {
    while (tag_bits > bits)
        narrow_tags();
}

cell *symlookup(const char *name, std::size_t length, bool lookup_only) {
    return symlookup(name, length, hash_of(name, length), lookup_only);
}

cell *symlookup(const char *name, std::size_t length, const name_number &number, bool lookup_only) {
    return symlookup(name, length, hash_parts(name, length, number), lookup_only);
}

cell *symlookup(const char *name, bool lookup_only) {
    return symlookup(name, std::strlen(name), lookup_only);
}

cell *insert_symbol(uint16_t kind, const char *name, std::size_t length) {
    record_ref ref;
    cell *symbol = allocate_symbol(kind, name, length, &ref);
    set_unset_value(symbol);
    enter_symbol(symbol, ref, hash_of(name, length), NO_SLOT);
    return symbol;
}

void remove_symbol(cell *symbol, bool release) {
    if (!symbol->chain_prev)
        return;
    ++symbol_removals;
    name_number number;
    if ((symbol->kind == VAR || symbol->kind == RETIRED) && symbol->indexed_by)
        number = forget_indexed_element(symbol);
    unlink_from_chain(symbol);

    uint32_t at = slot_of(symbol, number);
    hidden_symbol hidden = {nullptr, 0};
    if (!hidden_symbols.empty()) {
        auto found = hidden_symbols.find(symbol);
        if (found != hidden_symbols.end()) {
            hidden = found->second;
            hidden_symbols.erase(found);
        }
    }
    record_ref ref = 0;   // the symbol's, found on the way
    index_slot newest = index_slots[at];
    if (slot_symbol(newest) == symbol) {
        ref = slot_ref(newest);
        if (hidden.symbol) {
            index_slots[at] = (hidden.ref << tag_bits) | slot_tag(newest);
        } else {
            free_slot(at);
            --index_used;
        }
    } else {
        // A newer symbol of the name hides this one: the one that hides it
        // directly now hides what this one hid.
        for (cell *newer = slot_symbol(newest); newer;) {
            auto found = hidden_symbols.find(newer);
            if (found == hidden_symbols.end())
                break;
            if (found->second.symbol == symbol) {
                ref = found->second.ref;
                if (hidden.symbol)
                    found->second = hidden;
                else
                    hidden_symbols.erase(found);
                break;
            }
            newer = found->second.symbol;
        }
    }

    if (release && ref) {
        release_symbol(symbol, ref);
    } else if (release) {
        discard_symbol(symbol);
    } else {
        remember_permanent(symbol);
    }
}

void renew_symbol(cell *symbol) {
    if (!symbol->chain_prev)
        return;
    ++symbol_removals;
    if (symbol->chain_prev == &buckets[symbol->hash % SYMBOL_BUCKETS])
        return;
    unlink_from_chain(symbol);
    link_at_head(symbol);
}

void reenter_symbol(cell *symbol) {
    ++symbol_insertions;
    unlink_from_chain(symbol);
    link_at_head(symbol);
}

namespace {

// The first symbol from `symbol` on along its chain that is not retired:
// the walk sees the chains as they would be had deleted elements left
// them, so positions count only the symbols that are there.
cell *present_symbol(cell *symbol) {
    while (symbol && symbol->kind == RETIRED)
        symbol = symbol->link;
    return symbol;
}

} // namespace

cell *next_assigned_variable(symbol_cursor &cursor) {
    if (!cursor.started) {
        cursor = symbol_cursor{};
        cursor.started = true;
        cursor.next = present_symbol(buckets[0]);
    } else if (cursor.removals != symbol_removals && cursor.bucket < SYMBOL_BUCKETS) {
        cursor.next = present_symbol(buckets[cursor.bucket]);
        for (unsigned i = 0; i < cursor.position && cursor.next; ++i)
            cursor.next = present_symbol(cursor.next->link);
    }
    cursor.removals = symbol_removals;
    for (;;) {
        while (!cursor.next) {
            if (cursor.bucket >= SYMBOL_BUCKETS || ++cursor.bucket >= SYMBOL_BUCKETS)
                return nullptr;
            cursor.position = 0;
            cursor.next = present_symbol(buckets[cursor.bucket]);
        }
        cell *symbol = cursor.next;
        cursor.next = present_symbol(symbol->link);
        ++cursor.position;
        if (symbol->kind == VAR && !is_unset(symbol))
            return symbol;
    }
}

void reset_symbol_table() {
    ++symbol_removals;   // every symbol goes
    for (cell *&head : buckets) {
        while (head) {
            cell *symbol = head;
            head = symbol->link;
            discard_symbol(symbol);
        }
    }
    std::free(index_slots);
    index_slots = nullptr;
    forget_retired_elements();
    hidden_symbols.clear();
    index_capacity = index_used = 0;
    tag_bits = WIDEST_TAG;
    tag_mask = (uint32_t{1} << WIDEST_TAG) - 1;
    ref_limit = uint64_t{1} << (32 - WIDEST_TAG);
    free_permanent_cells();
}
