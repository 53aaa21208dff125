// Showing one message: the display routine that print, type, top, the
// message-list lines, dp, pipe, the editor copy and the composer's ~f and ~m
// all use.  Owned by the display side (message_display.cpp).
#pragma once

#include <cstdio>
#include <string_view>

namespace mail {

// Flag bits of show_message; other bits are ignored.
enum : int {
    SHOW_TAB_INDENT = 0x001,     // a tab before every line that is not empty
    SHOW_ALL_HEADERS = 0x004,    // the ignore list is not applied
    SHOW_NO_NUMBER = 0x008,      // no "Message %2u:" line
    SHOW_DECODED = 0x010,        // a MIME message decoded (unless `rawmime` is on)
};

// Writes message `number` to `stream`: the "Message %2u:" line unless
// SHOW_NO_NUMBER, then its lines, header fields on the ignore list hidden
// unless SHOW_ALL_HEADERS, stopping after `limit` shown lines (0: no limit)
// or at an interrupt.  With SHOW_DECODED a MIME message is shown decoded
// (mime_display.h); other messages are shown as stored.  The message becomes read.  False when the message
// could not be read or the stream reported a write error.
bool show_message(unsigned number, std::FILE *stream, unsigned long limit, int flags);

// The header line is hidden by the ignore list: it holds ':' and an entry
// of the list begins with the text before the first ':' (compared over that
// text's length, letter case aside).
bool hidden_by_ignore_list(std::string_view line, const char *const *ignored);

} // namespace mail
