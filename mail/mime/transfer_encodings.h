// The transfer encodings of MIME bodies and encoded words: quoted-printable,
// its header form (Q), and base64.  Part of the MIME reader (see
// header_fields.h).  Decoders accept any input: what is not a valid escape
// is kept as written.
#pragma once

#include <string>
#include <string_view>

namespace mail::mime {

// Quoted-printable: "=XX" (either letter case) is the byte XX; "=" at the
// end of a line, with blanks after it or not, joins the line to the next
// (a soft line break); any other "=" is kept as written.
std::string decode_quoted_printable(std::string_view text);

// The Q form of encoded words: quoted-printable where '_' stands for a
// blank and there are no line breaks.
std::string decode_q_word(std::string_view text);

// Base64.  White space, line ends and missing padding are accepted; so is
// padding in the middle (texts encoded in pieces and joined).  `valid`
// becomes false when the text holds any other character outside the
// alphabet, or a group ends after one character; the result then holds
// what could be decoded.
std::string decode_base64(std::string_view text, bool &valid);

std::string encode_base64(std::string_view bytes);

// Q form for one encoded word: letters and digits as they are, a blank as
// '_', anything else as "=XX".
std::string encode_q_word(std::string_view bytes);

} // namespace mail::mime
