// Text from one character set into another, through the C library's iconv.
// Part of the MIME reader (see header_fields.h).
#pragma once

#include <string>
#include <string_view>

namespace mail::mime {

// Charset names compare letter case aside, with "utf8" and "UTF-8" alike.
bool same_charset(std::string_view a, std::string_view b);

// `text` in charset `from`, converted to charset `to`.  A character that
// `to` lacks is approximated or shown as '?'; a byte that is not valid in
// `from` becomes the replacement character (U+FFFD, or '?' where `to` cannot
// show it).  A charset that iconv does not know leaves the text as it is.
// An empty `from` means US-ASCII.
std::string convert_charset(std::string_view text, std::string_view from, std::string_view to);

// Whether iconv can convert from this charset.
bool known_charset(std::string_view name);

} // namespace mail::mime
