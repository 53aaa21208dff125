// Character sets shared between compiled expressions, and the character
// classes of bracket expressions.
#include "regex/program.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps one reference-counted copy of each distinct character set and fills sets from named
// classes. A caller ORs members into its own 32-byte bitmap, with re_add_class for a name such as
// alpha, and hands the result to re_share_set. The entries live in the list headed here, and their
// bits must not change, as several nodes may point at one.
re_set_entry *shared_sets = nullptr;

// The DOS code page's accented letters: codes 128-154 and 160-167.
bool is_accented_upper(unsigned c) {
    return c == 128 || c == 142 || c == 143 || c == 144 || c == 146 || c == 153 || c == 154 || c == 165;
}
bool is_accented_letter(unsigned c) { return (c >= 128 && c <= 154) || (c >= 160 && c <= 167); }

bool is_upper(unsigned c) { return (c >= 'A' && c <= 'Z') || is_accented_upper(c); }
bool is_lower(unsigned c) {
    // Lower case is the rest of the accented range, so 160, absent from the upper list, is lower
    // and no code is both.
    return (c >= 'a' && c <= 'z') || (is_accented_letter(c) && !is_accented_upper(c));
}
bool is_alpha(unsigned c) { return is_upper(c) || is_lower(c); }
bool is_digit(unsigned c) { return c >= '0' && c <= '9'; }
bool is_alnum(unsigned c) { return is_alpha(c) || is_digit(c); }
bool is_space(unsigned c) { return (c >= 9 && c <= 13) || c == ' '; }
bool is_punct(unsigned c) { return c > 32 && c < 127 && !is_alnum(c); }
bool is_graph(unsigned c) { return is_alnum(c) || is_punct(c); }
bool is_print(unsigned c) { return is_graph(c) || c == ' '; }
bool is_cntrl(unsigned c) { return c < 32 || c == 127; }

struct character_class {
    const char *name;
    bool (*member)(unsigned);
};

const character_class classes[] = {
    {"alpha", is_alpha}, {"upper", is_upper}, {"lower", is_lower}, {"digit", is_digit},
    {"alnum", is_alnum}, {"space", is_space}, {"print", is_print}, {"punct", is_punct},
    {"graph", is_graph}, {"cntrl", is_cntrl},
};

}  // namespace

bool re_add_class(uint8_t bits[32], const char *name, size_t length) {
    for (const character_class &entry : classes) {
        // The name has no terminator of its own, so the lengths must agree before memcmp may read
        // it.
        if (strlen(entry.name) != length || memcmp(entry.name, name, length) != 0) continue;
        // Existing bits are kept, so classes and characters mix in one set. Code 65 sets bit 1 of
        // byte 8.
        for (unsigned c = 0; c < 256; ++c)
            if (entry.member(c)) bits[c >> 3] |= static_cast<uint8_t>(1u << (c & 7));
        return true;
    }
    return false;
}

re_set_entry *re_share_set(const uint8_t bits[32]) {
    for (re_set_entry *entry = shared_sets; entry; entry = entry->next) {
        if (memcmp(entry->bits, bits, 32) == 0) {
            ++entry->references;
            return entry;
        }
    }
    auto *entry = static_cast<re_set_entry *>(malloc(sizeof(re_set_entry)));
    if (!entry) return nullptr;
    entry->next = shared_sets;
    // This first reference is the caller's, to be given back through re_release_set.
    entry->references = 1;
    memcpy(entry->bits, bits, 32);
    shared_sets = entry;
    return entry;
}

// An entry nobody refers to any more is unlinked and freed, so that
// programs compiling many different expressions at run time do not grow
// without bound.
void re_release_set(re_set_entry *set) {
    if (!set || set->references == 0 || --set->references > 0) return;
    for (re_set_entry **link = &shared_sets; *link; link = &(*link)->next) {
        if (*link == set) {
            *link = set->next;
            free(set);
            return;
        }
    }
}
