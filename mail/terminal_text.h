// Text for the user's terminal: its character set, and texts cut or padded
// to a number of columns counted in characters as the terminal shows them
// (a UTF-8 character of two bytes is one column, a wide one two).  Owned by
// the display side (terminal_text.cpp), which takes the character handling
// of the user's locale on first use.
#pragma once

#include <string>
#include <string_view>

namespace mail {

// The locale's codeset; UTF-8 when the locale names none (C, POSIX).
const std::string &terminal_charset();

// The length in bytes of the text cut at a character boundary to at most
// `columns` columns (for printf's "%.*s").
int bytes_within_columns(std::string_view text, std::size_t columns);

// The field width for printf's "%-*s" that pads the text with blanks to
// `columns` columns (a longer text is left whole).
int padded_width(std::string_view text, std::size_t columns);

} // namespace mail
