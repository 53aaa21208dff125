// The string built-ins: index, length, substr, split, sprintf, sub, gsub,
// match, ord, toupper, tolower.
#include <cstdlib>
#include <cstring>

#include "regex/substitute_into.h"
#include "tewl/interp/arith.h"
#include "tewl/interp/builtins.h"
#include "tewl/interp/loops.h"
#include "tewl/values/storage.h"

namespace {

cell *record_argument(cell *argument) { return argument ? argument : field0_node; }

// An argument's text that stays as it is while the call goes on (the
// template of sub and gsub, split's separator): a string constant's text
// where it lies, any other value's text copied, since evaluating or
// changing the other arguments may change it (split(s, a, a[1]) empties a
// first), and a number's text lives in the conversion buffer.  No operand:
// the empty text.
struct steady_text {
    text_buffer copy;
    const char *data = "";
    uint32_t length = 0;
    explicit steady_text(cell *operand) {
        if (!operand)
            return;
        if (operand->kind == VALUE && (operand->flags & (V_STR | V_EXPR)) == V_STR) {
            data = operand->value.sval;
            length = operand->length;
            return;
        }
        const char *text = operand_text(operand, &length);
        copy.append(text, length);
        data = copy.terminated();
    }
};

// The result of the last substitution, kept from call to call so that
// substituting on every record allocates nothing; a buffer grown past
// this size is given back after its result is stored.
re_output substituted;
constexpr std::size_t KEPT_RESULT_SIZE = 64 * 1024;

// Stores the substituted text into the target (the record without one).
// The value handed to the assignment points into the kept result unless
// evaluating the target again could run another substitution first.
void store_substituted(cell *target) {
    uint32_t length = static_cast<uint32_t>(substituted.used);
    if (!target)
        set_record_text(substituted.data, length);
    else
        store_value(target, make_string(substituted.data, length, pure_expression(target) ? 0u : unsigned{S_COPY}));
    if (substituted.size > KEPT_RESULT_SIZE) {
        std::free(substituted.data);
        substituted = re_output{};
    }
}

cell *substitution(cell *node, int selector) {
    builtin_arguments arguments(node, 2, 3);
    cell *pattern = arguments.next();
    text_buffer pattern_text;
    if (pattern->kind != REGEX) {
        uint32_t length;
        const char *text = exprstring(pattern, &length);
        pattern_text.append(text, length);
    }
    steady_text replacement(arguments.next());
    cell *target = arguments.next();
    // The subject is read where it lies: nothing changes it before the
    // substitution is done, and the result is built apart from it.
    uint32_t length;
    const char *subject = operand_text(record_argument(target), &length);
    re_compiled *re = pattern->kind == REGEX
                          ? pattern->value.regex
                          : cached_regex(pattern_text.data, static_cast<uint32_t>(pattern_text.length),
                                         DYNAMIC_REGEX_OPTIONS);
    int count = selector;
    substituted.used = 0;
    int status = substitute_into(re, replacement.data, subject, length, substituted, &count);
    if (status == RE_ESPACE)
        report_error("insufficient memory for string storage");
    if (status != RE_OK && status != RE_NOMATCH)
        report_error("regular expression error: %s", re_error_text(re));
    store_substituted(target);
    return make_int(count);
}

// Copies `length` bytes, turning the ASCII letters from `first` to
// first + 25 into the other case; eight bytes at a time, each byte's
// range test done in its own lane (no lane can carry into the next).
void map_case(const char *in, char *out, uint32_t length, char first) {
    constexpr uint64_t ones = 0x0101010101010101ull, high = 0x8080808080808080ull;
    const uint64_t from_first = (0x80 - static_cast<unsigned char>(first)) * ones;
    const uint64_t past_last = (0x80 - static_cast<unsigned char>(first) - 26) * ones;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word;
        std::memcpy(&word, in + i, 8);
        uint64_t low7 = word & ~high;
        uint64_t letters = ~word & (low7 + from_first) & ~(low7 + past_last) & high;
        word ^= letters >> 2;   // 0x20 in each letter's lane
        std::memcpy(out + i, &word, 8);
    }
    for (; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        out[i] = static_cast<char>(static_cast<unsigned char>(c - first) < 26 ? c ^ 0x20 : c);
    }
}

// The text a case mapping works on: the argument's, or the record's.
const char *case_source(cell *node, uint32_t *length) {
    builtin_arguments arguments(node, 0, 1);
    ++hold_count;
    const char *text = operand_text(record_argument(arguments.next()), length);
    --hold_count;
    return text;
}

cell *case_mapping(cell *node, char first) {
    uint32_t length;
    const char *text = case_source(node, &length);
    char *mapped = static_cast<char *>(checked_malloc(length + 1));
    map_case(text, mapped, length, first);
    mapped[length] = '\0';
    return make_string(mapped, length, S_ADOPT);
}

// A text kept from call to call for a built-in's result used as a text:
// emptied for the next one, and given back first when it grew large.
char *kept_piece(text_buffer &piece, uint32_t length) {
    if (piece.capacity > KEPT_RESULT_SIZE)
        piece.release();
    piece.length = 0;
    piece.reserve(length);
    piece.length = length;
    piece.data[length] = '\0';
    return piece.data;
}

const char *mapped_text(cell *node, char first, uint32_t *length) {
    const char *text = case_source(node, length);
    static text_buffer mapped;
    // A mapping of a mapping is done where the text lies.
    auto address = [](const char *p) { return reinterpret_cast<std::uintptr_t>(p); };
    bool in_mapped = address(text) >= address(mapped.data) && address(text) < address(mapped.data) + mapped.capacity;
    char *out = in_mapped ? const_cast<char *>(text) : kept_piece(mapped, *length);
    map_case(text, out, *length, first);
    return out;
}

// substr's piece: `copy` holds the subject's text unless it is used in
// place, and the result is `*result_length` bytes at the returned text
// (in place: part of the subject, valid until the next evaluation step).
const char *substring_piece(cell *node, text_buffer &copy, uint32_t *result_length, bool *in_place) {
    builtin_arguments arguments(node, 2, 3);
    ++hold_count;   // the subject, when a temporary, outlives the other arguments
    cell *subject = arguments.next();
    cell *start_argument = arguments.next(), *count_argument = arguments.next();
    uint32_t length;
    bool is_string = subject->kind == FIELD;
    const char *text;
    if (is_string) {
        text = operand_text(subject, &length);
    } else {
        cell *value = operand_value(subject);
        is_string = value->flags & V_STR;
        text = value_string(value, &length);
    }
    // The text is used in place unless evaluating the other arguments could
    // change it (a converted number, or arguments with side effects).
    *in_place = is_string && pure_expression(start_argument) && pure_expression(count_argument);
    if (!*in_place) {
        copy.append(text, length);
        text = copy.data;
    }
    int64_t start = static_cast<int64_t>(exprint(start_argument)) - 1;
    uint32_t count = count_argument ? static_cast<uint32_t>(exprint(count_argument)) : 0x7FFFFFFF;
    --hold_count;
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    if (count > length - start)
        count = length - static_cast<uint32_t>(start);
    *result_length = count;
    return text + start;
}

// substr's result as a text: a tail of a text in place ends with the
// text's own terminator; any other piece is copied.
const char *substring_text(cell *node, uint32_t *result_length) {
    text_buffer copy;
    bool in_place;
    const char *text = substring_piece(node, copy, result_length, &in_place);
    uint32_t count = *result_length;
    if (in_place && text[count] == '\0')
        return text;
    static text_buffer piece;
    char *out = kept_piece(piece, count);
    std::memcpy(out, text, count);
    return out;
}

// The array split stores into: a parameter's target, an array, or a
// never-assigned variable (which becomes one).
cell *split_array(cell *operand) {
    cell *array = array_target(operand);
    if (array->kind == ARRAY)
        return array;
    if ((array->kind == VAR || array->kind == VALUE) && is_unset(array) && !(array->flags & V_EXPR))
        return array_operand(operand);
    report_error("second parameter to \"split\" must be an array");
}


} // namespace

namespace {

// index's answer: the position of the first occurrence of the m bytes of
// `sought` in the n bytes of `text`, 0 when there is none.
int32_t position_of(const char *text, uint32_t n, const char *sought, uint32_t m) {
    if (m == 0)
        return 1;
    if (m > n)
        return 0;
    const char *last = text + (n - m);
    for (const char *at = text; at <= last; ++at) {
        at = static_cast<const char *>(std::memchr(at, sought[0], static_cast<std::size_t>(last - at) + 1));
        if (!at)
            break;
        if (std::memcmp(at + 1, sought + 1, m - 1) == 0)
            return static_cast<int32_t>(at - text + 1);
    }
    return 0;
}

} // namespace

cell *builtin_index(cell *node) {
    builtin_arguments arguments(node, 2, 2);
    cell *subject = arguments.next(), *sought = arguments.next();
    if (sought->kind == VALUE && (sought->flags & (V_STR | V_EXPR)) == V_STR) {
        // A string constant sought: nothing is evaluated after the
        // subject, whose text is read where it lies.
        uint32_t n;
        const char *text = operand_text(subject, &n);
        return make_int(position_of(text, n, sought->value.sval, sought->length));
    }
    argument_text haystack(subject);
    argument_text needle(sought);
    return make_int(position_of(haystack.data(), haystack.length(), needle.data(), needle.length()));
}

int32_t length_result(cell *node) {
    builtin_arguments arguments(node, 0, 1);
    cell *argument = arguments.next();
    if (!argument)
        return static_cast<int32_t>(record_length);
    uint32_t length;
    operand_text(argument, &length);
    return static_cast<int32_t>(length);
}

cell *builtin_length(cell *node) { return make_int(length_result(node)); }

cell *builtin_substr(cell *node) {
    uint32_t length;
    text_buffer copy;
    bool in_place;
    const char *text = substring_piece(node, copy, &length, &in_place);
    return make_string(text, length, S_COPY);
}

cell *builtin_split(cell *node) {
    builtin_arguments arguments(node, 2, 3);
    argument_text text(arguments.next());
    cell *array_argument = arguments.next();
    cell *separator = arguments.next();
    steady_text separator_text(separator && separator->kind != REGEX ? separator : nullptr);
    cell *array = split_array(array_argument);
    end_walks(array);
    element_refill elements(array);
    // A regular-expression literal separates at its own matches; a string
    // selects a splitter exactly as assigning it to FS would.
    splitter how = field_splitter;
    if (separator && separator->kind == REGEX)
        how = {SPLIT_REGEX, ' ', separator->value.regex};
    else if (separator)
        how = splitter_for(separator_text.data, separator_text.length);

    unsigned count = split_text(how, text.data(), text.length(), elements);
    elements.finish();
    return make_int(static_cast<int32_t>(count));
}

cell *builtin_sprintf(cell *node) {
    builtin_arguments arguments(node, 1, 0xFFFF);
    text_buffer formatted;
    format_values(node->right, formatted);
    if (formatted.length >= SPRINTF_SIZE)
        report_error("panic: sprintf() string longer than %d characters", static_cast<int>(SPRINTF_SIZE));
    return make_string(formatted.take_copy(), static_cast<uint32_t>(formatted.length), S_ADOPT);
}

cell *builtin_sub(cell *node) { return substitution(node, 1); }
cell *builtin_gsub(cell *node) { return substitution(node, 0); }

namespace {

// match's RSTART and RLENGTH: both 0 when nothing matches.
void find_match(re_compiled *re, const char *text, uint32_t length, int32_t *start, int32_t *match_length) {
    re_position match[1];
    *start = 0;
    *match_length = 0;
    if (re_execute_n(re, text, length, 1, match, 0) == RE_OK) {
        *start = static_cast<int32_t>(match[0].start - text) + 1;
        *match_length = static_cast<int32_t>(match[0].end - match[0].start);
    }
}

} // namespace

cell *builtin_match(cell *node) {
    builtin_arguments arguments(node, 2, 2);
    cell *subject = arguments.next();
    cell *pattern = arguments.next();
    int32_t start, length;
    if (pattern->kind == REGEX) {
        // A constant pattern evaluates nothing after the subject, whose
        // text is then read where it lies.
        uint32_t size;
        const char *text = operand_text(subject, &size);
        find_match(pattern->value.regex, text, size, &start, &length);
    } else {
        argument_text copy(subject);
        find_match(operand_regex(pattern), copy.data(), copy.length(), &start, &length);
    }
    static cell *rstart, *rlength;
    if (!rstart) {
        rlength = symlookup("RLENGTH", false);
        rstart = symlookup("RSTART", false);
    }
    store_number(rlength, integer_number(length));
    store_number(rstart, integer_number(start));
    return rstart;
}

cell *builtin_ord(cell *node) {
    builtin_arguments arguments(node, 1, 1);
    uint32_t length;
    const char *text = exprstring(arguments.next(), &length);
    return make_int(length ? static_cast<signed char>(text[0]) : 0);
}

cell *builtin_toupper(cell *node) { return case_mapping(node, 'a'); }

const char *builtin_text(cell *node, uint32_t *length) {
    builtin_handler handler = node->left->value.handler;
    current_node = node;   // an error names the call's line, as when it makes a value
    if (handler == builtin_substr)
        return substring_text(node, length);
    if (handler == builtin_tolower)
        return mapped_text(node, 'A', length);
    if (handler == builtin_toupper)
        return mapped_text(node, 'a', length);
    return exprstring(node, length);
}
cell *builtin_tolower(cell *node) { return case_mapping(node, 'A'); }
