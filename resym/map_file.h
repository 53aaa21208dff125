// Reading a linker map file: the public symbols listed by value and the
// line-number tables become records of the symbol block.
#pragma once

#include <cstdio>
#include <string_view>

#include "resym/symbol_block.h"

namespace resym {

enum section_result : int { SECTION_WELL_FORMED = 0, SECTION_FAILED = 1 };

// The format-error message, written at each deviation inside a section.
extern const char kMapFormatError[];

// Reads the whole map text, adding one record to `block` per symbol line
// and per line-number entry, in map order.  Format errors are written to
// `errors`.  Returns the result of the last section read; SECTION_FAILED
// when there was no section at all.
section_result read_map(std::string_view text, symbol_block &block, std::FILE *errors);

} // namespace resym
