// Showing today's Internet mail decoded: MIME messages with their encoded
// header words decoded and their bodies through the MIME reader
// (mail/mime/), and decoded subjects for the header summary and replies.
// A message without a MIME-Version field is shown as stored; the boolean
// `rawmime` turns all decoding off.  Owned by the display side.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "mail/message_table.h"
#include "mail/mime/header_fields.h"

namespace mail {

// The header line is the message's MIME-Version field.
bool is_mime_version_line(std::string_view line);

// Whether messages are shown decoded (`rawmime` is off).
bool decoding_on();

// Shows a MIME message as show_message does (same flags, limit and state
// change), with its header words decoded and its body as the MIME reader
// shows it.  False when the message could not be read or the stream
// reported a write error.
bool show_decoded_message(message_record &m, unsigned number, std::FILE *stream, unsigned long limit, int flags);

// The lines show_decoded_message would show with these flags and no limit
// (an HTML part counted as mail's own conversion shows it); the stored
// line count when the message cannot be read.
unsigned long decoded_line_count(const message_record &m, int flags);

// A header field's value with its encoded words decoded for the terminal.
std::string decoded_header_value(std::string_view value);

// The subject the header summary shows: the record's, or, when that holds
// encoded words or was cut (it holds bytes above 127 and fills the record),
// the message's whole Subject field decoded into `decoded`.
std::string_view summary_subject(const message_record &m, std::string &decoded);

// The fields of a message's header as stored: its lines up to the
// separator line (never beyond the message), each field with its
// continuation lines.
mime::header_fields stored_header_fields(const message_record &m);

// The whole text of a message as stored, or false when it cannot be read.
bool read_stored_message(const message_record &m, std::string &text);

} // namespace mail
