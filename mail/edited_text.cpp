// Taking an edited text into the edited-message file.
#include "mail/edited_text.h"

#include <cstdlib>
#include <cstring>

#include "mail/fault_points.h"
#include "mail/mailbox.h"
#include "mail/message_lines.h"
#include "mail/mime_display.h"
#include "mail/text_lines.h"

namespace mail {

namespace {

// The next line of `text` from `at` (with its newline), advancing `at`.
bool next_line(const std::string &text, std::size_t &at, std::string &line) {
    if (at >= text.size())
        return false;
    std::size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    line.assign(text, at, end - at);
    at = end;
    return true;
}

bool has_from_line(const std::string &text) {
    return text.compare(0, 5, "From ") == 0 || text.find("\nFrom ") != std::string::npos;
}

// The message's own "From " line, for an edited text that lost it (as much
// of it as the reader's window holds, with its newline).
std::string original_from_line(const message_record &m) {
    message_lines text(m);
    line_piece piece;
    if (!text.next_piece(piece))
        return std::string();
    std::string line(piece.text);
    if (!piece.ends_line || line.back() != '\n')
        line += '\n';
    return line;
}

// Appends the edited text to the edited-message file as a message and
// describes it in `edited` (lines before the first "From " line dropped;
// a later line beginning "From " gets a '>' so it cannot start a message).
bool append_edited_text(const std::string &text, std::FILE *file, message_record &edited) {
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    edited.offset = std::ftell(file);
    edited.lines = edited.header_end = edited.size = 0;
    bool started = false, header_ended = false;
    std::string line;
    for (std::size_t at = 0; next_line(text, at, line);) {
        if (!started) {
            if (!begins_with(line, "From "))
                continue;
            started = true;
            take_from_line(edited, line);
        } else if (begins_with(line, "From ")) {
            line.insert(0, ">");
        }
        std::fwrite(line.data(), 1, line.size(), file);
        ++edited.lines;
        edited.size += line.size();
        if (header_ended)
            continue;
        if (is_empty_line(line)) {
            edited.header_end = edited.lines;
            header_ended = true;
        } else if (begins_with(line, "Subject: ")) {
            take_subject(edited, line);
        } else if (is_mime_version_line(line)) {
            edited.flags |= MESSAGE_MIME;
        }
    }
    return std::fflush(file) == 0 && !std::ferror(file) && !fault_write_fails("edit");
}

// The record now describes the edited text in the edited-message file.
void adopt(message_record &m, message_record &edited) {
    std::free(m.sender);
    m.sender = edited.sender;
    edited.sender = nullptr;
    m.lines = edited.lines;
    m.header_end = edited.header_end;
    m.size = edited.size;
    m.offset = edited.offset;
    std::memcpy(m.subject, edited.subject, sizeof m.subject);
    std::memcpy(m.date, edited.date, sizeof m.date);
    m.flags = static_cast<uint16_t>((m.flags & ~MESSAGE_MIME) | (edited.flags & MESSAGE_MIME) | MESSAGE_EDITED);
}

} // namespace

bool take_edited_text(message_record &m, std::string text, std::FILE *edited_file) {
    if (!has_from_line(text))
        text.insert(0, original_from_line(m));
    message_record edited;
    if (!append_edited_text(text, edited_file, edited)) {
        std::free(edited.sender);
        return false;
    }
    adopt(m, edited);
    return true;
}

} // namespace mail
