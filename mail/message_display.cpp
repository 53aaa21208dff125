// The display routine.  Lines are read whole from the message's stream
// (the mailbox, or the edited-message file) and written as stored.
#include "mail/message_display.h"

#include <cctype>
#include <cstring>
#include <string>

#include "mail/aliases.h"
#include "mail/interrupts.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"
#include "mail/text_lines.h"

namespace mail {

namespace {

bool same_letters(const char *a, const char *b, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

bool hidden_by_ignore_list(const char *line, const char *const *ignored) {
    const char *colon = std::strchr(line, ':');
    if (colon == nullptr || ignored == nullptr)
        return false;
    std::size_t field = static_cast<std::size_t>(colon - line);
    for (const char *const *entry = ignored; *entry != nullptr; ++entry)
        if (std::strlen(*entry) >= field && same_letters(*entry, line, field))
            return true;
    return false;
}

bool show_message(unsigned number, std::FILE *stream, unsigned long limit, int flags) {
    message_record *m = message_at(number);
    if (m == nullptr)
        return false;
    if ((flags & SHOW_DECODED) && (m->flags & MESSAGE_MIME) && decoding_on())
        return show_decoded_message(*m, number, stream, limit, flags);
    std::FILE *from = message_stream(*m);
    if (from == nullptr || std::fseek(from, m->offset, SEEK_SET) != 0)
        return false;
    if (!(flags & SHOW_NO_NUMBER))
        std::fprintf(stream, "Message %2u:\n", number);
    const char *const *ignored = (flags & SHOW_ALL_HEADERS) ? nullptr : list_names(name_list::ignored);
    std::string line;
    unsigned long shown = 0;
    for (unsigned long at = 1; at <= m->lines && !interrupt_pending() && read_text_line(from, line); ++at) {
        if (at <= m->header_end && hidden_by_ignore_list(line.c_str(), ignored))
            continue;
        if ((flags & SHOW_TAB_INDENT) && !is_empty_line(line))
            std::fputc('\t', stream);
        std::fwrite(line.data(), 1, line.size(), stream);
        if (++shown == limit)
            break;
    }
    set_state(*m, STATE_READ);
    return !std::ferror(from) && !std::ferror(stream);
}

} // namespace mail
