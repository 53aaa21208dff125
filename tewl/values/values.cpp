// Values: making value cells, the number test, the conversions between
// integer, real and string, and assignment.  Numbers are converted by hand
// or with std::from_chars: no locale machinery on these paths.

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tewl/base/cell.h"
#include "tewl/base/diagnostics.h"
#include "tewl/values/symbols.h"
#include "tewl/values/values.h"
#include "tewl/values/arrays.h"
#include "tewl/values/temporaries.h"
#include "tewl/values/storage.h"

// Makes value cells, decides whether text looks like a number, converts between integer, real and
// text, and assigns one cell to another. A conversion first has resolve_value turn a node or
// parameter into a value cell, then chooses by its flags, numeric marks before text. Converted
// numbers share one static buffer, so such a text lasts only until the next number is converted.
// Assigned text becomes a private copy owned by the destination, except for the shared
// empty_string. Higher layers plug in through three hooks: evaluate_node is needed before an
// expression node is converted, while the separator hooks may stay null.
cell *(*evaluate_node)(cell *node);
// Called once RS holds its new text. The pointer is RS's own copy, which the next assignment to RS
// frees.
void (*record_separator_changed)(const char *text, uint32_t length);
void (*field_separator_changed)(const char *text, uint32_t length);

namespace {

// The conversion buffer: the text of the last number converted.
char conversion_buffer[40];

// Takes an unsigned char so that bytes above 127 do not arrive as negative values.
bool is_white(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

// ---------------------------------------------------------------------------
// Making values.

cell *make_int(int32_t value) {
    cell *c = new_cell(VALUE);
    c->flags = V_INT | V_INTLIKE;
    c->value.ival = value;
    return c;
}

cell *make_real(double value) {
    cell *c = new_cell(VALUE);
    c->flags = V_REAL | V_REALLIKE;
    c->value.rval = value;
    return c;
}

// S_COPY gives the cell its own text, S_ADOPT hands it the caller's block, which must come from
// malloc because release_text frees it, and with neither the text is borrowed and must outlive the
// cell.
cell *make_string(const char *text, uint32_t length, unsigned options) {
    cell *c = new_cell(VALUE);
    c->flags = (options & S_CLASSIFY) ? classify(text, length) : uint16_t(V_STR);
    c->length = length;
    if (options & S_COPY) {
        // Room is given only to pool cells and short texts. It belongs to the pool, so V_OWNED
        // stays clear and nothing is freed.
        if (char *room = short_text_room(c, length)) {
            copy_text_bytes(room, text, length);
            room[length] = '\0';
            c->value.sval = room;
        } else {
            c->value.sval = copy_text(text, length);
            c->flags |= V_OWNED;
        }
    } else {
        c->value.sval = const_cast<char *>(text);
        if (options & S_ADOPT)
            c->flags |= V_OWNED;
    }
    return c;
}

// ---------------------------------------------------------------------------
// The number test.

uint16_t classify(const char *text, std::size_t length) {
    // Without this case an empty text would have no digits and end as a plain string, as a text of
    // blanks alone does.
    if (length == 0)
        return V_STR | V_INTLIKE;
    const unsigned char *at = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = at + length;
    while (at < end && is_white(*at))
        ++at;
    if (at < end && (*at == '+' || *at == '-'))
        ++at;
    // Counts the digits of the exponent too: "1e5" has two.
    unsigned digits = 0;
    bool dot = false, exponent = false;
    for (; at < end; ++at) {
        unsigned char c = *at;
        if (is_digit(c)) {
            ++digits;
        } else if (c == '.' && !dot) {
            dot = true;
        } else if ((c == 'e' || c == 'E') && !exponent && digits > 0) {
            // Needs a digit before it, so "e5" is no number. A sign right after the letter is
            // skipped here, as anywhere else in the text it makes the text a plain string.
            exponent = true;
            if (at + 1 < end && (at[1] == '+' || at[1] == '-'))
                ++at;
        } else {
            return V_STR;
        }
    }
    if (digits == 0)
        return V_STR;
    // Eight digits always fit int32_t; from nine on the text is marked real-like without working
    // out its value.
    if (dot || exponent || digits >= 9)
        return V_STR | V_REALLIKE;
    return V_STR | V_INTLIKE;
}

// ---------------------------------------------------------------------------
// Text to number.

int32_t text_to_int(const char *text, std::size_t length) {
    const unsigned char *at = reinterpret_cast<const unsigned char *>(text);
    const unsigned char *end = at + length;
    while (at < end && is_white(*at))
        ++at;
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    // In 64 bits one more digit cannot overflow: before each step the magnitude is at most
    // 2147483648.
    int64_t magnitude = 0;
    // The negative range reaches one further, so "-2147483648" is read exactly.
    const int64_t limit = negative ? 2147483648ll : 2147483647ll;
    for (; at < end && is_digit(*at); ++at) {
        magnitude = magnitude * 10 + (*at - '0');
        // Saturates and stops: "99999999999" passes the limit at its tenth digit and gives
        // INT32_MAX.
        if (magnitude > limit) {
            magnitude = limit;
            break;
        }
    }
    return static_cast<int32_t>(negative ? -magnitude : magnitude);
}

double text_to_real(const char *text, std::size_t length) {
    const char *at = text, *end = text + length;
    while (at < end && is_white(static_cast<unsigned char>(*at)))
        ++at;
    // std::from_chars does not accept a leading plus, so the sign is taken by hand.
    bool negative = false;
    if (at < end && (*at == '+' || *at == '-'))
        negative = *at++ == '-';
    // from_chars would accept a minus of its own here and read "--7" as a number; a second sign
    // gives 0 instead.
    if (at == end || *at == '+' || *at == '-')
        return 0.0;
    double value = 0.0;
    std::from_chars_result result = std::from_chars(at, end, value, std::chars_format::general);
    // from_chars reports the range error without storing a result, so value is still 0 here.
    if (result.ec == std::errc::result_out_of_range) {
        // Overflow or underflow: the C library's conversion gives HUGE_VAL or
        // the nearest small value.
        char copy[512];
        // strtod needs a terminator, while this text is bounded by its length alone, hence the
        // copy.
        std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(end - at), sizeof copy - 1);
        std::memcpy(copy, at, n);
        copy[n] = '\0';
        value = std::strtod(copy, nullptr);
    } else if (result.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------
// Number to text, in the conversion buffer.

const char *int_text(int32_t value, uint32_t *length) {
    // Digits are written backwards from the end of the buffer, so the result usually starts inside
    // it, not at its first byte. The longest, "-2147483648", takes 11 characters.
    char *end = conversion_buffer + sizeof conversion_buffer - 1;
    *end = '\0';
    char *at = end;
    // Negating as unsigned is defined for INT32_MIN too and gives 2147483648.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    // Two digits at a time.
    static const char pairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                "8081828384858687888990919293949596979899";
    // 12345 writes "45", then "23", and leaves 1 for the single digit below.
    while (magnitude >= 100) {
        const char *pair = pairs + 2 * (magnitude % 100);
        magnitude /= 100;
        *--at = pair[1];
        *--at = pair[0];
    }
    // A lone digit is not taken from the pairs, which would print 5 as "05".
    if (magnitude >= 10) {
        *--at = pairs[2 * magnitude + 1];
        *--at = pairs[2 * magnitude];
    } else {
        *--at = static_cast<char>('0' + magnitude);
    }
    if (value < 0)
        *--at = '-';
    if (length)
        *length = static_cast<uint32_t>(end - at);
    return at;
}

// The range test comes before the cast, which is undefined for values outside int32_t and for NaN.
// Negative zero goes on to snprintf to keep its sign.
const char *real_text(double value, uint32_t *length) {
    // Whole numbers below a million print as integers under "%.6g".
    if (value > -1e6 && value < 1e6 && value == static_cast<int32_t>(value) &&
        !(value == 0 && std::signbit(value)))
        return int_text(static_cast<int32_t>(value), length);
    int n = std::snprintf(conversion_buffer, sizeof conversion_buffer, "%.6g", value);
    if (length)
        *length = static_cast<uint32_t>(n);
    return conversion_buffer;
}

// ---------------------------------------------------------------------------
// Conversions.

cell *resolve_value(cell *c, const char *operation) {
    // Evaluated first, because the result may itself be a parameter that the loop below has to
    // follow.
    if (c->flags & V_EXPR) {
        if (!evaluate_node)
            report_error("internal execution tree error at \"%s\"", operation);
        c = evaluate_node(c);
    }
    // A parameter's right field leads to what it stands for, possibly another parameter. One with
    // nothing there stays a PARAM and is reported below.
    while (c && c->kind == PARAM && c->right)
        c = c->right;
    if (!c || (c->kind != VALUE && c->kind != VAR && c->kind != ARRAY))
        report_error("internal execution tree error at \"%s\"", operation);
    return c;
}

// Expects a cell already resolved: one without V_INT or V_REAL is read as text.
int32_t value_int(const cell *c) {
    if (c->flags & V_INT)
        return c->value.ival;
    if (c->flags & V_REAL) {
        double r = c->value.rval;
        // Out of range (and NaN) saturate instead of overflowing.
        if (!(r > -2147483649.0))
            return r != r ? 0 : INT32_MIN;
        if (r >= 2147483648.0)
            return INT32_MAX;
        // In range by now, so the cast is defined. It drops the fraction: -3.9 gives -3, and
        // -2147483648.5 still gives INT32_MIN.
        return static_cast<int32_t>(r);
    }
    return text_to_int(c->value.sval, c->length);
}

double value_real(const cell *c) {
    if (c->flags & V_REAL)
        return c->value.rval;
    if (c->flags & V_INT)
        return c->value.ival;
    return text_to_real(c->value.sval, c->length);
}

// The text lies in the conversion buffer for a number and in the cell itself for a string, so copy
// it before converting another number or changing the cell.
const char *value_string(const cell *c, uint32_t *length) {
    if (c->flags & V_INT)
        return int_text(c->value.ival, length);
    if (c->flags & V_REAL)
        return real_text(c->value.rval, length);
    if (length)
        *length = c->length;
    return c->value.sval;
}

int32_t exprint(cell *c) { return value_int(resolve_value(c, "exprint")); }
double exprreal(cell *c) { return value_real(resolve_value(c, "exprreal")); }
const char *exprstring(cell *c, uint32_t *length) {
    return value_string(resolve_value(c, "exprstring"), length);
}

// ---------------------------------------------------------------------------
// Assignment.

void release_text(cell *c) {
    if ((c->flags & V_OWNED) && (c->flags & V_STR))
        std::free(c->value.sval);
    // The old pointer stays in the cell, so callers must store a new value before the text is read
    // again.
    c->flags &= ~V_OWNED;
}

namespace {

// The one way a cell takes a copy of a text: an owned text with room for
// length + 1 bytes (by its length or its block's usable size) is
// overwritten where it is (the new text may lie inside it), else a new
// copy replaces it.  The flags given gain V_STR and V_OWNED.
inline void copy_text_into(cell *dest, const char *text, uint32_t length, uint16_t flags) {
    // In x = x the source is the destination's own block, so writing in place has to allow for
    // overlap.
    if (owned_text_has_room(dest, length)) {
        if (length <= 16)
            copy_short_text(dest->value.sval, text, length);
        else
            std::memmove(dest->value.sval, text, length);
        dest->value.sval[length] = '\0';
    } else {
        // Copied before the old text is released, since the new text may lie inside it.
        char *copy = copy_text(text, length);
        release_text(dest);
        dest->value.sval = copy;
    }
    dest->length = length;
    // Replaces the flag word instead of adding to it: marks that are to survive must be in flags.
    dest->flags = flags | V_STR | V_OWNED;
}

// RS and FS keep a private copy of the new text and tell the record reader
// or the field splitter.
cell *assign_separator(cell *dest, cell *src) {
    uint32_t length;
    const char *text = value_string(src, &length);
    // Copied before the release for FS = FS, where text is the very block about to be freed.
    char *copy = copy_text(text, length);
    release_text(dest);
    dest->value.sval = copy;
    dest->length = length;
    dest->flags = V_STR | V_SPECIAL | V_OWNED;
    // The cell is complete before the hook runs, so the hook may read the variable itself.
    if (dest == var_RS) {
        if (record_separator_changed)
            record_separator_changed(copy, length);
    } else if (field_separator_changed) {
        field_separator_changed(copy, length);
    }
    return dest;
}

} // namespace

// Likeness marks are dropped: the stored text is a plain string even if it reads "12".
void store_text_copy(cell *dest, const char *text, uint32_t length) {
    copy_text_into(dest, text, length, dest->flags & (V_SPECIAL | V_LINKED));
}

cell *assigncell(cell *dest, cell *src) {
    // Plain values skip the call; expression nodes and parameters have no value of their own to
    // copy.
    if ((src->flags & V_EXPR) || src->kind == PARAM)
        src = resolve_value(src, "assigncell");
    // Other special variables, such as NF, take the ordinary path and keep their mark.
    if ((dest->flags & V_SPECIAL) && (dest == var_RS || dest == var_FS))
        return assign_separator(dest, src);

    uint16_t kept = dest->flags & (V_SPECIAL | V_LINKED);
    // Ownership does not travel with the value: the source keeps its text and the destination gets
    // its own.
    uint16_t taken = src->flags & ~(V_SPECIAL | V_LINKED | V_OWNED | V_EXPR | V_RANGE_ON);
    if (src->flags & V_STR) {
        // Compares the pointer, not the content: the shared empty text is passed on without a
        // copy, which lets a never-assigned value stay so. Any other empty text is copied.
        if (src->value.sval == empty_string && !(src->flags & V_OWNED)) {
            release_text(dest);
            dest->value.sval = empty_string;
            dest->length = 0;
            dest->flags = kept | taken;
        } else {
            copy_text_into(dest, src->value.sval, src->length, kept | taken);
        }
    } else {
        // Harmless when a number is assigned to itself, since without V_STR nothing is freed and
        // the value stays in place.
        release_text(dest);
        if (src->flags & V_INT)
            dest->value.ival = src->value.ival;
        else
            dest->value.rval = src->value.rval;
        dest->length = 0;
        dest->flags = kept | taken;
    }
    return dest;
}
