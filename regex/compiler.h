// The compiler's shared parts: its state, the fragments it builds, and the
// helpers the parsers of atoms and of bracket expressions both use.
// Internal to the library.
#pragma once

#include "regex/program.h"

namespace re_compiler {

// A piece of program with one entry and one exit: `last->next` is linked
// to whatever follows.
struct fragment {
    re_node *first = nullptr;
    re_node *last = nullptr;
    bool consumes = false;          // always consumes at least one character
    bool single = false;            // one node matching one character (interval allowed)
    bool plain_char = false;        // an unrepeated R_CHAR (may merge into R_STRING)
    const re_node *required = nullptr;  // a literal every match of it contains
};

// The compiler's state (the compiler is not reentrant).
struct compiler_state {
    re_compiled *record;
    const unsigned char *pattern;
    const unsigned char *cursor;
    bool extended;
    bool icase;
    bool nosub;
    bool newline_ok;
    int error;
    int depth;
    size_t nodes;
    size_t interval_copies;
    re_node_block *last_block;
    int used_in_block;
    bool closed[10];
    bool group_consumes[10];
};

extern compiler_state state;

// Records the first error; returns false.
bool fail(int code);
re_node *new_node(uint16_t kind);
fragment single_node(re_node *node, bool consumes);
// The byte `ahead` places from the cursor (0 past the end).
int peek(size_t ahead = 0);
// Takes the next pattern byte; a newline is an error unless allowed.
int take();
// Adds c (and under RE_ICASE its other case) to a set.
void add_member(uint8_t bits[32], int c);
// Parses a bracket expression after its '['.
bool parse_bracket(fragment &out);

}  // namespace re_compiler
