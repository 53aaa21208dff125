// The DOS command tail: Unix-style quoting into '*' argument entries.
// Quoted wildcard characters and every backslash are escaped, so that the
// expansion program takes them literally; each one counts as special.
#include "runtime/startup_image.h"

namespace rt::startup {

// A character that finds the area full is dropped and sets overflow; parse_command_tail does not
// stop for it.
void argument_writer::put(char c) {
    if (used < size)
        area[used++] = c;
    else
        overflow = true;
}

void argument_writer::put(const char *text) {
    while (*text)
        put(*text++);
    put('\0');
}

// The carriage return sits at tail[0] + 1, so this reads the byte after it: tail[2] for an empty
// tail.
bool has_convention_marker(const unsigned char *tail) { return tail[tail[0] + 2] == '\n'; }

namespace {

bool is_blank(unsigned char c) { return c == ' ' || c == '\t'; }
bool is_wildcard(unsigned char c) { return c == '*' || c == '?' || c == '['; }

} // namespace

// For the tail a* "b*" the list receives *a* and *b\*, each null-terminated, and the result is 2.
// The empty string that ends a list is not written here.
unsigned parse_command_tail(const unsigned char *tail, argument_writer &list) {
    const unsigned char *at = tail + 1;
    const unsigned char *end = at + tail[0];
    unsigned special = 0;
    for (;;) {
        while (at < end && is_blank(*at))
            ++at;
        if (at == end)
            return special;
        // Keeps a quoted empty argument from becoming an empty string, which list_end takes as the
        // end.
        list.put('*');
        unsigned char quote = 0;
        for (; at < end && (quote || !is_blank(*at)); ++at) {
            unsigned char c = *at;
            // Quotes may open inside a word: a"b c"d gives *ab cd. An unclosed quote runs to the
            // end of the tail.
            if (quote == 0 && (c == '"' || c == '\'')) {
                quote = c;
            } else if (quote != 0 && c == quote) {
                quote = 0;
            } else if (c == '\\') {
                list.put('\\');
                list.put('\\');
                ++special;
            } else if (is_wildcard(c)) {
                if (quote)
                    list.put('\\');
                list.put(static_cast<char>(c));
                ++special;
            } else {
                list.put(static_cast<char>(c));
            }
        }
        list.put('\0');
    }
}

// Returns the offset just past the empty string, 4 for "*a\0\0", or 0 when none lies within size.
std::size_t list_end(const char *area, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        if (area[at] == '\0')
            return at + 1;
        while (at < size && area[at] != '\0')
            ++at;
        ++at;
    }
    return 0;
}

} // namespace rt::startup
