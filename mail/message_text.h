// The text of a message as it is delivered.  Owned by the sending side.
//
// Into a mailbox, a file, a command or UUCP spool files: the "From " line
// with the login name and the sending date (and " remote from <system>" for
// UUCP), the header, the separator line, the composed body with every line
// that begins "From " escaped with '>', and one more newline.
//
// To the host's mail transport, in the Internet format: the header (its
// lists separated by commas), the separator line and the body as composed.
// No "From " line, which belongs to mailboxes, and no escapes: the
// transport stores the message as its mailboxes need it.  Date:, From: and
// Message-ID: are the transport's (it adds them).
//
// The header is To:, Subject: and Cc: (the Bcc list is never written), and
// for a body or subject with bytes above 127 the MIME fields of 8-bit text
// with the subject as encoded words (mime_headers.h), assembled by
// header_block alone for every route.
#pragma once

#include <string>
#include <string_view>

#include "mail/address_list.h"

namespace mail {

enum class message_route { local, remote };

std::string header_block(const outgoing_message &message, list_form form, std::string_view body);

std::string delivered_text(std::string_view body, message_route route);
std::string internet_text(std::string_view body);

} // namespace mail
