// A MIME message read into its tree of parts.  Part of the MIME reader (see
// header_fields.h).  The tree refers into the message text, which must
// outlive it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "mail/mime/content_fields.h"
#include "mail/mime/header_fields.h"

namespace mail::mime {

struct message_part {
    header_fields headers;
    std::string type;                 // "text/plain": Content-Type's value, or the default
    content_field content_type;       // with its parameters (charset, boundary, name)
    content_field disposition;        // "inline", "attachment" or empty
    std::string transfer_encoding;    // "base64", "quoted-printable", "7bit", ...: lower case
    std::string_view body;            // the part's stored body, still encoded
    std::vector<message_part> parts;  // of a multipart, or the message of message/rfc822
    unsigned number = 0;              // from 1, depth first; a multipart with parts has none

    bool is_multipart() const;
    bool is_text(std::string_view subtype) const;   // "text/<subtype>"
    bool is_attachment() const;                     // disposition "attachment"
    // The file name it suggests (disposition's filename, else the type's
    // name), converted for display; empty when it names none.
    std::string_view file_name() const;
    // The charset of a text part; empty when it names none.
    std::string_view charset() const;
};

// A message is MIME when its header has a MIME-Version field.
bool is_mime_message(const header_fields &headers);

// Reads a whole message (header and body) into its parts.  The message's
// header ends at its first empty line, a part's header at its first line
// that is no field (so a part without header begins with its body, even
// without the empty line).  Multipart bodies
// are split at their boundary lines ("--boundary", optional blanks, the
// line end), the preamble and the epilogue dropped; a part whose closing
// line is missing runs to the end of the text.  A multipart without a
// boundary parameter is read as text.  Parts nest at most 32 deep; deeper
// ones are kept whole as leaves.  Parameter texts are converted to `to`.
message_part read_message(std::string_view text, std::string_view to);

// The body of a part with its transfer encoding undone.  `valid` becomes
// false for base64 that could not be decoded cleanly; the result is then
// the stored text.
std::string decoded_body(const message_part &part, bool &valid);

// Calls `visit` for every part in the tree, depth first.
template <typename Visit> void for_each_part(const message_part &part, Visit &&visit) {
    visit(part);
    for (const message_part &child : part.parts)
        for_each_part(child, visit);
}

} // namespace mail::mime
