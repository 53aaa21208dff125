// The MIME fields of a message mail sends: a composed text or subject with
// bytes above 127 is 8-bit text in the terminal's charset, and the header
// says so (MIME-Version, Content-Type with that charset,
// Content-Transfer-Encoding 8bit) with the subject as RFC 2047 encoded
// words, so that other readers show it right.  A message of pure ASCII is
// written as before, without them.  Owned by the sending side; every route
// that writes a header (mailboxes, files, commands, the transport, UUCP)
// takes its fields from here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mail {

// Whether the body or the subject holds a byte above 127.
bool needs_mime_fields(std::string_view body, const std::optional<std::string> &subject);

// "MIME-Version: 1.0\nContent-Type: text/plain; charset=<charset>\n
// Content-Transfer-Encoding: 8bit\n".
std::string mime_field_lines();

// The Subject: field's text: the subject as it is when pure ASCII, else as
// encoded words (folded lines are continued by a blank).
std::string subject_field_text(const std::string &subject);

} // namespace mail
