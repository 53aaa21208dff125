// Character sets and columns of the terminal.  Characters are read with the
// C library's multibyte functions under the locale's character handling
// (LC_CTYPE only: numbers, messages and collation stay as they are).  A
// byte that begins no character of the charset is one column, as the
// terminal shows one mark for it.
#include "mail/terminal_text.h"

#include <clocale>
#include <cstring>
#include <cwchar>
#include <langinfo.h>

namespace mail {

namespace {

bool counted_here = false;   // UTF-8 without a UTF-8 locale of the C library

std::string choose_charset() {
    const char *chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0) {
        // No codeset named: UTF-8, counted by the C library when it has a
        // UTF-8 locale, else here (a column for each character).
        counted_here = std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr;
        return "UTF-8";
    }
    return nl_langinfo(CODESET);
}

// A UTF-8 character's length when the C library cannot read UTF-8: 0 for
// an incomplete character at the end, 1 for a byte that begins none.
std::size_t utf8_character_at(std::string_view text) {
    unsigned char first = static_cast<unsigned char>(text[0]);
    std::size_t length = first < 0xC2 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : first < 0xF5 ? 4 : 1;
    for (std::size_t i = 1; i < length; ++i) {
        if (i == text.size())
            return 0;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

// The length and columns of the character (not ASCII) at the start of
// `text`; a length of 0 for an incomplete character at the end.
std::size_t character_at(std::string_view text, int &columns) {
    if (counted_here) {
        std::size_t length = utf8_character_at(text);
        columns = length == 0 ? 0 : 1;
        return length;
    }
    std::mbstate_t state{};
    wchar_t wide;
    std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
    if (length == static_cast<std::size_t>(-2)) {
        columns = 0;
        return 0;
    }
    if (length == static_cast<std::size_t>(-1) || length == 0) {
        columns = 1;
        return 1;
    }
    int width = wcwidth(wide);
    columns = width < 0 ? 1 : width;
    return length;
}

// The length of the longest start of `text` made of whole characters that
// takes at most `columns` columns; `used` receives the columns it takes.
// ASCII is one column a byte in every codeset.
std::size_t fitting_length(std::string_view text, std::size_t columns, std::size_t &used) {
    terminal_charset();
    std::size_t at = 0;
    used = 0;
    while (at < text.size()) {
        int width = 1;
        std::size_t length = static_cast<unsigned char>(text[at]) < 0x80 ? 1 : character_at(text.substr(at), width);
        if (length == 0 || used + static_cast<std::size_t>(width) > columns)
            break;
        used += static_cast<std::size_t>(width);
        at += length;
    }
    return at;
}

} // namespace

const std::string &terminal_charset() {
    static const std::string charset = choose_charset();
    return charset;
}

int bytes_within_columns(std::string_view text, std::size_t columns) {
    std::size_t used;
    return static_cast<int>(fitting_length(text, columns, used));
}

int padded_width(std::string_view text, std::size_t columns) {
    std::size_t used;
    std::size_t length = fitting_length(text, static_cast<std::size_t>(-1), used);
    return static_cast<int>(used < columns ? length + (columns - used) : length);
}

} // namespace mail
