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

std::string choose_charset() {
    const char *chosen = std::setlocale(LC_CTYPE, "");
    if (chosen == nullptr || std::strcmp(chosen, "C") == 0 || std::strcmp(chosen, "POSIX") == 0) {
        // No codeset named: UTF-8, counted as UTF-8 when the C library has it.
        std::setlocale(LC_CTYPE, "C.UTF-8");
        return "UTF-8";
    }
    return nl_langinfo(CODESET);
}

// The length and columns of the character at the start of `text`; a length
// of 0 for an incomplete character at the end.
std::size_t character_at(std::string_view text, int &columns) {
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

} // namespace

const std::string &terminal_charset() {
    static const std::string charset = choose_charset();
    return charset;
}

std::string cut_to_columns(std::string_view text, std::size_t columns) {
    terminal_charset();
    std::size_t at = 0, used = 0;
    while (at < text.size()) {
        int width;
        std::size_t length = character_at(text.substr(at), width);
        if (length == 0 || used + static_cast<std::size_t>(width) > columns)
            break;
        used += static_cast<std::size_t>(width);
        at += length;
    }
    return std::string(text.substr(0, at));
}

std::string pad_to_columns(std::string_view text, std::size_t columns) {
    terminal_charset();
    std::size_t at = 0, used = 0;
    while (at < text.size()) {
        int width;
        std::size_t length = character_at(text.substr(at), width);
        if (length == 0)
            length = text.size() - at;
        used += static_cast<std::size_t>(width);
        at += length;
    }
    std::string out(text);
    if (used < columns)
        out.append(columns - used, ' ');
    return out;
}

} // namespace mail
