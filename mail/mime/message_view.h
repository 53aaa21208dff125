// What a reader sees of a MIME message's body: its text parts decoded and
// converted, the plain alternative of multipart/alternative chosen, and
// every other part as one line that names it.  Part of the MIME reader
// (see header_fields.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mime/message_parts.h"

namespace mail::mime {

struct view_piece {
    enum class kind {
        text,        // `text` is ready to show: converted, line ends "\n", ending with one
        html,        // `text` is the part's decoded HTML, still in `charset`
        part_line,   // `text` is the line that names a part, with its newline
    };
    kind what = kind::text;
    std::string text;
    std::string charset;   // of an html piece
};

// The pieces to show for a message read by read_message, in order, with
// text converted to charset `to`:
//  - a text/plain part that is not an attachment is shown (after the first
//    piece, below its part line);
//  - a text/html part that is not an attachment is an html piece (below
//    its part line when it is not the first piece);
//  - multipart/alternative shows its first text/plain part, else its first
//    multipart part, else its first text/html part; the other alternatives
//    are not shown (their numbers stay theirs);
//  - message/rfc822 shows its part line, the embedded message's From, Date,
//    To, Cc and Subject decoded, and its body;
//  - any other part is its part line.
// Base64 that could not be decoded shows the stored text.
std::vector<view_piece> message_view(const message_part &message, std::string_view to);

// "[-- 2: report.pdf  application/pdf  120 KB --]\n": the part's number,
// the file name it suggests (when it names one), its type and its decoded
// size.
std::string part_line(const message_part &part);

// "512 bytes", "120 KB", "3.4 MB".
std::string size_text(std::size_t bytes);

// The decoded text of a text part converted to `to`, line ends made "\n",
// ending with a newline when not empty.
std::string part_text(const message_part &part, std::string_view to);

// The part with this number, or null.
const message_part *find_part(const message_part &message, unsigned number);

} // namespace mail::mime
