// The display routine.  Lines are read whole from the message's stream
// (the mailbox, or the edited-message file) and written as stored.
#include "mail/message_display.h"

#include <cctype>
#include <cstring>
#include <string>

#include "mail/aliases.h"
#include "mail/interrupts.h"
#include "mail/message_lines.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"

namespace mail {

namespace {

// Copies one message's stored lines to an output stream, leaving out header lines whose field name
// the ignore list covers. show_message looks up the record, seeks in the file that holds its text
// and reads line by line, asking hidden_by_ignore_list only about lines within the header. Showing
// a message moves the source stream's position and marks the message read.
bool same_letters(const char *a, const char *b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool hidden_by_ignore_list(std::string_view line, const char *const *ignored) {
    // The field is the text before the first ':' (a NUL ends the line's text).
    std::size_t field = line.find_first_of(std::string_view(":\0", 2));
    if (field == std::string_view::npos || line[field] != ':' || ignored == nullptr)
        return false;
    for (const char *const *entry = ignored; *entry != nullptr; ++entry)
        if (std::strlen(*entry) >= field && same_letters(*entry, line.data(), field))
            return true;
    return false;
}

bool show_message(unsigned number, std::FILE *stream, unsigned long limit, int flags) {
    message_record *m = message_at(number);
    if (m == nullptr)
        return false;
    if ((flags & SHOW_DECODED) && (m->flags & MESSAGE_MIME) && decoding_on())
        return show_decoded_message(*m, number, stream, limit, flags);
    if (message_stream(*m) == nullptr)
        return false;
    message_lines text(*m);
    if (!(flags & SHOW_NO_NUMBER))
        std::fprintf(stream, "Message %2u:\n", number);
    const char *const *ignored = (flags & SHOW_ALL_HEADERS) ? nullptr : list_names(name_list::ignored);
    line_piece piece;
    unsigned long shown = 0;
    // A line is hidden or shown by its first piece, which holds its field's
    // name whenever an ignore entry could match it.
    bool hiding = false;
    while (!interrupt_pending() && text.next_piece(piece)) {
        if (piece.starts_line) {
            hiding = text.line_number() <= m->header_end && hidden_by_ignore_list(piece.text, ignored);
            if (!hiding && (flags & SHOW_TAB_INDENT) && !piece.is_empty_line())
                std::fputc('\t', stream);
        }
        if (hiding)
            continue;
        std::fwrite(piece.text.data(), 1, piece.text.size(), stream);
        if (piece.ends_line && ++shown == limit)
            break;
    }
    set_state(*m, STATE_READ);
    return !text.failed() && !std::ferror(stream);
}

} // namespace mail
