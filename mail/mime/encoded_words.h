// Header text with RFC 2047 encoded words ("=?charset?B?...?=" and
// "=?charset?Q?...?="): decoded for display, and made for sending.  Part of
// the MIME reader (see header_fields.h).
#pragma once

#include <string>
#include <string_view>

namespace mail::mime {

// Whether the text holds something that looks like an encoded word.
bool has_encoded_words(std::string_view text);

// The header text with every well-formed encoded word decoded and converted
// to charset `to`; the blanks between two adjacent encoded words are
// dropped, and the bytes of adjacent words in one charset are converted
// together (a character may be split between them).  Malformed words and
// words in a charset iconv does not know stay as written.  Control
// characters that decoding produced become '?' (a line end or tab a blank),
// so decoded text cannot move the terminal's cursor.
std::string decode_header_text(std::string_view text, std::string_view to);

// Header text for sending: pure ASCII text is returned as it is; otherwise
// the span from the first to the last word that holds a byte above 127 is
// written as encoded words of charset `charset` (Q or B, whichever is
// shorter), each at most 75 characters, separated by "\n " (a folded line),
// and split only between characters when the charset is UTF-8.
std::string encode_header_text(std::string_view text, std::string_view charset);

} // namespace mail::mime
