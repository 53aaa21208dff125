// The printf format engine, shared by printf, sprintf and print's OFMT.
//
// A conversion directive is collected into a 40-byte buffer and then
// handed to the C library's formatting.  Choices where the format itself is
// incomplete or unusual: a directive cut off by the end of the format,
// one that grows to 40 bytes before its conversion letter, or one holding a
// character that is not a flag, digit or '.' in the order C requires (such
// as the n of %n or the $ of %1$d, which the C library would act on) is
// written out as it stands,
// like ordinary text, and formatting goes on after it; a printf without any
// argument writes nothing.
#include <cstdio>
#include <cstring>

#include "tewl/interp/interp.h"

namespace {

constexpr std::size_t DIRECTIVE_SIZE = 40;

// The parts of a directive in the order C requires: flags, a width
// (digits or one '*'), then '.' and a precision (digits or one '*').
enum directive_part { FLAGS, WIDTH_DIGITS, WIDTH_STAR, DOT, PRECISION_DIGITS, PRECISION_STAR };

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }

// Takes one character of a directive (a flag, digit, '.' or '*');
// false when that character may not come at this point of the directive.
bool next_directive_part(char c, directive_part &part) {
    if (is_flag(c) && part == FLAGS)
        return true;
    if (c >= '0' && c <= '9') {
        if (part == FLAGS || part == WIDTH_DIGITS)
            part = WIDTH_DIGITS;
        else if (part == DOT || part == PRECISION_DIGITS)
            part = PRECISION_DIGITS;
        else
            return false;
        return true;
    }
    if (c == '.' && (part == FLAGS || part == WIDTH_DIGITS || part == WIDTH_STAR)) {
        part = DOT;
        return true;
    }
    if (c == '*' && (part == FLAGS || part == DOT)) {
        part = part == FLAGS ? WIDTH_STAR : PRECISION_STAR;
        return true;
    }
    return false;
}

struct argument_list {
    cell *rest;
    cell *next() {
        if (!rest)
            report_error("insufficient arguments to printf or sprintf");
        return next_list_item(rest);
    }
};

template <typename T>
void format_one(text_buffer &out, const char *directive, T value) {
    std::size_t room = out.capacity - out.length;
    int written = std::snprintf(out.data + out.length, room, directive, value);
    if (written < 0)
        return;
    if (static_cast<std::size_t>(written) >= room) {
        out.reserve(static_cast<std::size_t>(written) + 1);
        std::snprintf(out.data + out.length, out.capacity - out.length, directive, value);
    }
    out.length += static_cast<std::size_t>(written);
}

// The value of a '*': a width (negative: the '-' flag) or, after '.', a
// precision (negative: as if there were none).
void append_integer_text(char *directive, std::size_t &used, int32_t value) {
    if (value < 0 && directive[used - 1] == '.') {
        --used;
        return;
    }
    char digits[16];
    int count = std::snprintf(digits, sizeof digits, "%d", value);
    for (int i = 0; i < count && used < DIRECTIVE_SIZE - 3; ++i)
        directive[used++] = digits[i];
}

// An argument's integer or real; a field is converted from its text at
// once, without making a value of it.
int32_t integer_argument(cell *argument) {
    if (argument->kind != FIELD)
        return exprint(argument);
    uint32_t length;
    const char *text = operand_text(argument, &length);
    return text_to_int(text, length);
}

double real_argument(cell *argument) {
    if (argument->kind != FIELD)
        return exprreal(argument);
    uint32_t length;
    const char *text = operand_text(argument, &length);
    return text_to_real(text, length);
}

// Formats the value of one completed conversion.
void convert(text_buffer &out, char *directive, std::size_t used, char letter,
             argument_list &arguments) {
    switch (letter) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X':
    case 'D': case 'O': case 'U': {
        char lower = letter == 'X' ? 'X' : static_cast<char>(letter | 0x20);
        directive[used++] = 'l';
        directive[used++] = lower;
        directive[used] = '\0';
        int32_t value = integer_argument(arguments.next());
        if (used == 3 && (lower == 'd' || lower == 'i')) {   // plain %d
            uint32_t length;
            const char *text = int_text(value, &length);
            out.append(text, length);
            return;
        }
        if (lower == 'd' || lower == 'i')
            format_one(out, directive, static_cast<long>(value));
        else
            format_one(out, directive, static_cast<unsigned long>(static_cast<uint32_t>(value)));
        return;
    }
    case 'e': case 'f': case 'g': case 'E': case 'F': case 'G':
        directive[used++] = letter;
        directive[used] = '\0';
        format_one(out, directive, real_argument(arguments.next()));
        return;
    case 'c': {
        directive[used++] = 'c';
        directive[used] = '\0';
        cell *value = operand_value(arguments.next());
        int code = (value->flags & V_STR) ? (value->length ? static_cast<signed char>(value->value.sval[0]) : 0)
                                          : value_int(value);
        format_one(out, directive, code);
        return;
    }
    default: {  // 's'
        uint32_t length;
        const char *text = operand_text(arguments.next(), &length);
        if (used == 1) {
            out.append(text, length);
            return;
        }
        directive[used++] = 's';
        directive[used] = '\0';
        format_one(out, directive, text);
        return;
    }
    }
}

// Formats `format` with the arguments; returns nothing, appends to `out`.
void run_format(const char *format, std::size_t length, argument_list &arguments, text_buffer &out) {
    std::size_t at = 0;
    while (at < length) {
        const char *percent = static_cast<const char *>(std::memchr(format + at, '%', length - at));
        std::size_t plain = (percent ? static_cast<std::size_t>(percent - format) : length) - at;
        out.append(format + at, plain);
        at += plain;
        if (at == length)
            return;
        char directive[DIRECTIVE_SIZE];
        std::size_t used = 0;
        directive[used++] = '%';
        ++at;
        bool done = false;
        directive_part part = FLAGS;
        while (!done) {
            if (at == length || used >= DIRECTIVE_SIZE - 3) {
                out.append(directive, used);   // incomplete: written as it stands
                break;
            }
            char c = format[at++];
            switch (c) {
            case '%':
                out.push('%');
                done = true;
                break;
            case '*':
                if (!next_directive_part('*', part)) {
                    directive[used++] = c;
                    out.append(directive, used);   // a '*' out of place
                    done = true;
                    break;
                }
                append_integer_text(directive, used, exprint(arguments.next()));
                break;
            case 'l':
            case 'L':
                break;
            case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'D': case 'O': case 'U':
            case 'e': case 'f': case 'g': case 'E': case 'F': case 'G': case 'c': case 's':
                convert(out, directive, used, c, arguments);
                done = true;
                break;
            default:
                directive[used++] = c;
                if (!next_directive_part(c, part)) {
                    // Not a flag, digit or '.' in its place: handing it to the C
                    // library could make it read or write arguments that do not
                    // exist (%n, %1$d), so the directive is written as it stands.
                    out.append(directive, used);
                    done = true;
                }
                break;
            }
        }
    }
}

} // namespace

void format_values(cell *list, text_buffer &out) {
    if (!list)
        return;
    ++hold_count;
    argument_list arguments{list};
    cell *format = operand_value(arguments.next());
    uint32_t length;
    const char *text = value_string(format, &length);
    text_buffer copy;
    // The arguments are evaluated while the format is read: only a value's
    // own text (a constant, a result) cannot change meanwhile.
    if (format->kind != VALUE || (format->flags & (V_STR | V_OWNED)) != (V_STR | V_OWNED)) {
        copy.append(text, length);
        text = copy.data;
    }
    run_format(text, length, arguments, out);
    --hold_count;
}

void format_real(const char *format, uint32_t format_length, double value, text_buffer &out) {
    text_buffer copy;
    copy.append(format, format_length);
    argument_list arguments{make_real(value)};
    run_format(copy.data, copy.length, arguments, out);
}
