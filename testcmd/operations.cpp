/*
 * Computes the results of the operators, none of which can report an error: a file without a
 * status record makes a file test false and gives modification time 0. Numeric comparisons pass
 * both operands through operand_number, and -t passes its own through descriptor_number. Both rely
 * on read_digits to stop at the first foreign character and on apply_sign for the sign.
 */
#include "testcmd/operations.h"

#include <cstring>

#include "runtime/handles.h"

namespace testcmd {

namespace {

// The value of `c` as a digit of `base`, or -1.
int digit_value(unsigned char c, unsigned base) {
    unsigned value;
    if (c >= '0' && c <= '9') value = c - '0';
    else if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    else return -1;
    // In base 8 the digit 8 gives -1, so "018" is read as 1.
    return value < base ? int(value) : -1;
}

// Digits of `base` from *p on, accumulated modulo 2^32.
std::uint32_t read_digits(const unsigned char *p, unsigned base) {
    std::uint32_t value = 0;
    // The terminating NUL is no digit, so the loop ends there at the latest. Unsigned arithmetic
    // wraps: 4294967297 becomes 1.
    for (int digit; (digit = digit_value(*p, base)) >= 0; p++) value = value * base + std::uint32_t(digit);
    return value;
}

std::int32_t apply_sign(std::uint32_t magnitude, bool negative) {
    // Negated while unsigned, since a signed negation could overflow: 5 becomes 4294967291, which
    // converts to -5.
    return std::int32_t(negative ? 0u - magnitude : magnitude);
}

std::uint32_t modification_time(const char *path) {
    rt::file_status status;
    // 0 makes a missing file older than one with a later time, and two missing files equal.
    return get_status(path, status) ? status.st_mtime : 0;
}

} // namespace

bool get_status(const char *path, rt::file_status &status) { return rt::stat(path, &status) == 0; }

// DOS has no symbolic links.
bool is_symbolic_link(const char *) { return false; }

bool has_content(const char *path) {
    rt::file_status status;
    return get_status(path, status) && status.st_size > 0;
}

bool is_terminal(const char *descriptor) { return rt::isatty(descriptor_number(descriptor)) == 1; }

bool is_empty_string(const char *text) { return text[0] == '\0'; }
bool is_nonempty_string(const char *text) { return text[0] != '\0'; }

bool numbers_equal(const char *l, const char *r) { return operand_number(l) == operand_number(r); }
bool numbers_differ(const char *l, const char *r) { return operand_number(l) != operand_number(r); }
bool number_greater(const char *l, const char *r) { return operand_number(l) > operand_number(r); }
bool number_greater_or_equal(const char *l, const char *r) { return operand_number(l) >= operand_number(r); }
bool number_less(const char *l, const char *r) { return operand_number(l) < operand_number(r); }
bool number_less_or_equal(const char *l, const char *r) { return operand_number(l) <= operand_number(r); }

bool file_older(const char *left, const char *right) { return modification_time(left) < modification_time(right); }
// Swapped rather than negated, so files with equal times are neither older nor newer.
bool file_newer(const char *left, const char *right) { return file_older(right, left); }

bool strings_equal(const char *left, const char *right) { return std::strcmp(left, right) == 0; }
bool strings_differ(const char *left, const char *right) { return !strings_equal(left, right); }

std::int32_t operand_number(const char *text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    while (*p == ' ' || *p == '\t') p++;
    bool negative = *p == '-';
    if (negative) p++;
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        // The 0 is left in place, as it adds nothing to the value: "017" gives 1 * 8 + 7 = 15.
        base = 8;
    }
    return apply_sign(read_digits(p, base), negative);
}

int descriptor_number(const char *text) {
    const auto *p = reinterpret_cast<const unsigned char *>(text);
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    // A leading 0 or 0x has no meaning here: "010" is 10 and "0x1" is 0.
    return apply_sign(read_digits(p, 10), negative);
}

} // namespace testcmd
