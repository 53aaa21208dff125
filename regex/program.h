// The compiled program: nodes, node blocks and the shared character sets.
// Internal to the library; callers see only regex/regex.h.
#pragma once

#include "regex/regex.h"

// Node kinds: the backtracking matcher's instruction set.
enum re_node_kind : uint16_t {
    R_END = 0,         // flag 1: match succeeds; flag 0: bottom of the stack, match fails
    R_BOL = 1,         // start of the subject
    R_EOL = 2,         // end of the subject
    R_ANY = 3,         // any one character
    R_ANY_TO = 4,      // '.' of ".*c": jump to the next c
    R_SET = 5,         // one character in the set
    R_NSET = 6,        // one character not in the set
    R_SPLIT = 7,       // try the branch, then next
    R_FAIL = 8,        // backtrack
    R_NOP = 9,         // continue
    R_CHAR = 10,       // one character
    R_STRING = 11,     // a text of 1 to 255 characters
    R_CHAR2 = 12,      // either of two characters
    R_INVALID = 13,    // never generated
    R_OPEN = 14,       // record the start of a group
    R_CLOSE = 15,      // record the end of a group
    R_SAVE = 16,       // save a group's positions for R_RESTORE
    R_RESTORE = 17,    // put them back when backtracking out of the group
    R_BACKREF = 18,    // the text a group matched
    R_SEARCH = 19,     // retry one position later
    R_SEARCH_FOR = 20, // retry at the next occurrence of a character
};

// A character set shared by every expression that uses the same members.
struct re_set_entry {
    re_set_entry *next;
    uint32_t references;
    uint8_t bits[32];
};

inline bool re_set_has(const re_set_entry *set, unsigned char c) {
    return (set->bits[c >> 3] >> (c & 7)) & 1;
}

struct re_node {
    uint16_t kind;
    re_node *next;
    union {
        uint32_t flag;           // R_END
        unsigned char chars[2];  // R_CHAR, R_CHAR2, R_ANY_TO, R_SEARCH_FOR (0: the end)
        unsigned char *text;     // R_STRING: its length (1-255), then the characters
        re_set_entry *set;       // R_SET, R_NSET
        re_node *branch;         // R_SPLIT
        uint16_t group;          // R_OPEN, R_CLOSE, R_SAVE, R_RESTORE, R_BACKREF
    } operand;
};

enum { RE_NODES_PER_BLOCK = 5 };

struct re_node_block {
    re_node_block *next;
    re_node nodes[RE_NODES_PER_BLOCK];
};

// Shared sets: returns the entry with these members (its count raised), or
// null when memory runs out.  Releasing lowers the count and frees the
// entry when it reaches zero.
re_set_entry *re_share_set(const uint8_t bits[32]);
void re_release_set(re_set_entry *set);

// Character classification of the DOS code page (accented letters count
// as letters).  Returns false for an unknown class name.
bool re_add_class(uint8_t bits[32], const char *name, size_t length);

// The compiler's findings the fast engines use: a literal every match
// contains (an R_CHAR or R_STRING node on every path), or null.
struct re_analysis {
    const re_node *required;
};

// Builds the linear-time engines for a compiled program (no back-references);
// returns null when memory runs out.
re_engine *re_build_engine(const re_compiled *record, const re_analysis &analysis);
void re_free_engine(re_engine *engine);

// Turns R_SEARCH and the R_ANY of ".*" into R_SEARCH_FOR and R_ANY_TO where
// what follows must begin with a known character.
void re_optimise(re_node_block *blocks);
