// Character tests and letter case of the ASCII text that MIME's syntax is
// written in (names, tokens, escapes), whatever the locale says about other
// bytes.  Private to the MIME reader.
#pragma once

#include <string>
#include <string_view>

namespace mail::mime {

inline char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text in lower case, without the characters in `dropped`.
inline std::string ascii_lower_text(std::string_view text, std::string_view dropped = {}) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (dropped.find(c) == std::string_view::npos)
            out += ascii_lower(c);
    return out;
}

// A blank or tab.
inline bool is_blank(char c) { return c == ' ' || c == '\t'; }

// A blank, tab or line end.
inline bool is_white(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The value of a hexadecimal digit in either letter case, or -1.
inline int hex_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = ascii_lower(c);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

} // namespace mail::mime
