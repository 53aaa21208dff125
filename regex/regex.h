// tewl's regular-expression library: compile a pattern into a program of
// R_ nodes, run it against a subject (with or without sub-expression
// positions), substitute matches, and report errors as texts.
//
// Matching rule: the first match the backtracking order finds -- start
// positions left to right, alternatives left to right, repetitions greedy,
// the optional part of an interval shortest first.  /a|ab/ on "ab" matches
// "a".  Patterns without back-references run on linear-time engines that
// give exactly that result; patterns with back-references run on the
// backtracking matcher.
//
// The library is not reentrant (the compiler keeps its state in globals and
// character sets are shared through one process-wide list).
#pragma once

#include <cstddef>
#include <cstdint>

// The host C library's <regex.h> (which some test frameworks include) has a
// macro RE_ICASE; include that header first, and this library's name wins.
#ifdef RE_ICASE
#undef RE_ICASE
#endif

// Compile options.
enum : uint16_t {
    RE_EXTENDED = 0x0001,    // extended syntax: | ( ) + ? are operators
    RE_NOSUB = 0x0002,       // groups record no positions; \digit is a digit
    RE_ICASE = 0x0004,       // ASCII letters match in either case
    RE_NEWLINE_OK = 0x0008,  // a newline may appear in the pattern
    RE_WHOLE = 0x0040,       // the match must cover the whole subject
};

// Execution options.
enum : uint16_t {
    RE_NOTBOL = 0x0200,  // '^' does not match at the start of the subject
    RE_NOTEOL = 0x0400,  // '$' does not match at its end
};

// Result and error codes; re_error_text gives their texts.
enum : int16_t {
    RE_OK = 0,
    RE_NOMATCH = 1,
    RE_ECOLLATE = 2,
    RE_EESCAPE = 3,
    RE_ENEWLINE = 4,
    RE_ENSUB = 5,
    RE_ESUBREG = 6,
    RE_EBRACK = 7,
    RE_EPAREN = 8,
    RE_EBRACE = 9,
    RE_ERANGE = 10,
    RE_ESPACE = 11,
    RE_BADRPT = 12,
    RE_ECTYPE = 13,
    RE_INTERNAL = 14,
};

struct re_node;        // one instruction of the compiled program (regex/program.h)
struct re_node_block;  // five nodes; blocks are chained from the record
struct re_engine;      // the fast engines' form of the program (private)

// The compiled-expression record.  The caller allocates it (zeroed or not);
// re_compile fills it, re_free releases what it owns.
struct re_compiled {
    int16_t error;             // result of the last operation on this record
    uint16_t options;          // the compile options
    int16_t next_group;        // the number the next '(' receives
    re_node_block *storage;    // the first block of nodes owned by the record
    re_node *program;          // the first node to run
    re_engine *engine;         // linear-time engines; null for back-references
};

// A position entry: the part of the subject a group matched; both null when
// the group did not take part.  Entry 0 is the whole match.
struct re_position {
    const char *start;
    const char *end;
};

// Compiles the NUL-terminated pattern; returns the error code (also stored
// in the record).  On failure the record owns no storage.
int re_compile(re_compiled *record, const char *pattern, unsigned options);

// Runs the expression on the NUL-terminated subject.  `count` entries of
// `positions` receive entry 0 (whole match) and the groups; a null
// `positions` uses a private array of 10 (back-references work with any
// count).  Returns RE_OK, RE_NOMATCH or RE_INTERNAL (a null subject, or a
// back-reference search that exhausted its generous bounds); the result is
// also stored in the record.
int re_execute(re_compiled *record, const char *subject, int count, re_position *positions,
               unsigned exec_options);

// The same on a subject of `length` bytes that need not be NUL-terminated
// (the subject ends after `length` bytes; '$' matches there).
int re_execute_n(re_compiled *record, const char *subject, size_t length, int count,
                 re_position *positions, unsigned exec_options);

// Match or no match only, without positions: the fastest question to ask
// (a pattern on a record, the ~ operator).  Returns RE_OK, RE_NOMATCH or
// RE_INTERNAL (also stored in the record).
int re_matches(re_compiled *record, const char *subject, unsigned exec_options);
int re_matches_n(re_compiled *record, const char *subject, size_t length, unsigned exec_options);

// Builds in *result (allocated with malloc; the caller frees it) the subject
// with matches replaced by the expanded replacement: '&' is the match,
// "\d" group d, "\c" the character c.  On entry *count 0 replaces every
// match, k > 0 only the k-th; on return it holds the number of replacements.
// Returns RE_OK (at least one replacement), RE_NOMATCH (none; *result still
// holds a copy of the subject), RE_ESPACE or RE_INTERNAL.
int substitute(re_compiled *record, const char *replacement, const char *subject, char **result,
               size_t initial_size, int16_t *count);

// The text of the record's error code; a null record gives "out of memory".
const char *re_error_text(const re_compiled *record);

// The text of an error code.
const char *re_code_text(int code);

// Releases the node storage and engines; the record stays with the caller.
void re_free(re_compiled *record);
