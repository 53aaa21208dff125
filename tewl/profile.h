// The limit profile of tewl.  One source builds two programs: the standard
// profile (tewl) and the small-memory profile (tewl-small, compiled with
// TEWL_SMALL_PROFILE defined).  Every limit that differs between the two
// lives here and nowhere else.
#pragma once

#include <cstddef>

#ifdef TEWL_SMALL_PROFILE

// Literal buffer: the characters of a name, number or literal while it is
// scanned; at run time the current record.
inline constexpr std::size_t LITERAL_BUFFER_SIZE = 2048;
// Buckets of the symbol table's chains.
inline constexpr unsigned SYMBOL_BUCKETS = 256;
// Evaluation stack of the original design, in bytes.
inline constexpr std::size_t STACK_BYTES = 4096;

#else

inline constexpr std::size_t LITERAL_BUFFER_SIZE = 20000;
inline constexpr unsigned SYMBOL_BUCKETS = 1024;
inline constexpr std::size_t STACK_BYTES = 8192;

#endif

// Limits shared by both profiles.
inline constexpr unsigned TEMPORARY_POOL_SIZE = 40;   // cells in the temporary block
inline constexpr unsigned CONTEXT_RING_SIZE = 50;     // characters shown in diagnostics
inline constexpr unsigned PARSER_STACK_SIZE = 300;    // parser state stack entries
inline constexpr unsigned SCRIPT_LIST_SIZE = 32;      // -f program files
