// HTML as plain text for a terminal: tags removed, entities decoded.  Part
// of the MIME reader (see header_fields.h).
#pragma once

#include <string>
#include <string_view>

namespace mail::mime {

// `html` (in UTF-8) as UTF-8 text: the content of script, style and head
// elements and comments dropped, other tags removed, white space collapsed
// as a browser does (kept inside pre), a line break at block elements and
// br, "* " before list items, a link's address after its text when they
// differ, character references and the common entities decoded, and at
// most one empty line in a row.
std::string html_to_text(std::string_view html);

// The UTF-8 bytes of a code point (U+FFFD for one that is not valid).
std::string utf8_of(unsigned long code_point);

} // namespace mail::mime
