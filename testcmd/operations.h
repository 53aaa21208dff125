// What each operator of test computes, as handlers of the operator table.
#pragma once

#include <cstdint>

#include "runtime/paths.h"

namespace testcmd {

// The status record of `path`; false when it cannot be obtained.
bool get_status(const char *path, rt::file_status &status);

template <std::uint16_t Bits>
bool has_mode_bits(const char *path) {
    rt::file_status status;
    return get_status(path, status) && (status.st_mode & Bits) == Bits;
}

template <std::uint16_t Type>
bool has_file_type(const char *path) {
    rt::file_status status;
    return get_status(path, status) && (status.st_mode & rt::MODE_TYPE_MASK) == Type;
}

bool is_symbolic_link(const char *path);
bool has_content(const char *path);
bool is_terminal(const char *descriptor);
bool is_empty_string(const char *text);
bool is_nonempty_string(const char *text);

bool numbers_equal(const char *left, const char *right);
bool numbers_differ(const char *left, const char *right);
bool number_greater(const char *left, const char *right);
bool number_greater_or_equal(const char *left, const char *right);
bool number_less(const char *left, const char *right);
bool number_less_or_equal(const char *left, const char *right);

bool file_newer(const char *left, const char *right);
bool file_older(const char *left, const char *right);

bool strings_equal(const char *left, const char *right);
bool strings_differ(const char *left, const char *right);

// An operand of the numeric operators as a signed 32-bit number: blanks,
// an optional '-', then hexadecimal after "0x", octal after a leading '0',
// decimal otherwise; digits up to the first that is not of the base; no
// digits give 0 and the value wraps.
std::int32_t operand_number(const char *text);

// A descriptor of -t: white space, a sign, decimal digits up to the first
// other character; the value wraps.
int descriptor_number(const char *text);

} // namespace testcmd
