// Loading a mailbox into the message table.  The file is read under its lock
// when the lock can be had, so a delivery in progress is never half loaded;
// a file we may not lock (read-only) is loaded without it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/interrupts.h"
#include "mail/mailbox.h"
#include "mail/mailbox_lock.h"
#include "mail/mailbox_rewrite.h"
#include "mail/mailbox_state.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"
#include "mail/text_lines.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

loaded_file_facts facts;

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_word(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The text of the line from `at` on, blanks before it skipped, without the
// line's end, cut to what the field holds.
void copy_field(char *field, std::size_t room, const std::string &line, std::size_t at) {
    while (at < line.size() && is_blank(line[at]))
        ++at;
    std::size_t length = 0;
    while (length + 1 < room && at + length < line.size() && line[at + length] != '\n' && line[at + length] != '\r')
        ++length;
    std::memcpy(field, line.data() + at, length);
    field[length] = '\0';
}

} // namespace

// Sender and date from a "From " line.
void take_from_line(message_record &m, const std::string &line) {
    std::size_t at = 5;
    while (at < line.size() && is_blank(line[at]))
        ++at;
    std::size_t start = at;
    while (at < line.size() && !ends_word(line[at]))
        ++at;
    m.sender = strndup(line.data() + start, at - start);
    if (m.sender == nullptr)
        rt::perrorf("out of memory");
    copy_field(m.date, sizeof m.date, line, at);
}

void take_subject(message_record &m, const std::string &line) { copy_field(m.subject, sizeof m.subject, line, 9); }

namespace {

struct load_progress {
    message_record *latest = nullptr;
    bool header_ended = false;
    unsigned first_new = 0;
    unsigned first_unread = 0;
};

void header_line(load_progress &p, const std::string &line) {
    message_record &m = *p.latest;
    if (is_empty_line(line)) {
        m.header_end = m.lines;
        p.header_ended = true;
        if (state_of(m) == STATE_NEW) {
            count_new_message();
            if (p.first_new == 0)
                p.first_new = message_count();
        } else if (state_of(m) == STATE_UNREAD && p.first_unread == 0) {
            p.first_unread = message_count();
        }
    } else if (begins_with(line, "Subject: ")) {
        take_subject(m, line);
    } else if (is_mime_version_line(line)) {
        m.flags |= MESSAGE_MIME;
    } else if (begins_with(line, "Status: ") && line.size() > 8) {
        if (line[8] == 'O') {
            set_state(m, STATE_UNREAD);
            count_unread_message();
        } else if (line[8] == 'R') {
            set_state(m, STATE_READ);
        }
    }
}

// Reads every line; false when memory ran out (reported).
bool load_lines(std::FILE *stream) {
    load_progress p;
    std::string line;
    long offset = 0;
    uint64_t hash = CHECKSUM_START;
    bool complete = true;
    while (!interrupt_pending() && read_text_line(stream, line)) {
        hash = checksum_bytes(hash, line.data(), line.size());
        if (begins_with(line, "From ")) {
            p.latest = add_message();
            if (p.latest == nullptr) {
                rt::perrorf("message header buffer");
                complete = false;
                break;
            }
            p.latest->offset = offset;
            p.latest->lines = 1;
            p.latest->size = line.size();
            p.header_ended = false;
            take_from_line(*p.latest, line);
        } else if (p.latest == nullptr) {
            facts.preamble_size += static_cast<long>(line.size());
        } else {
            ++p.latest->lines;
            p.latest->size += line.size();
            if (!p.header_ended)
                header_line(p, line);
        }
        offset += static_cast<long>(line.size());
    }
    facts.size = offset;
    facts.checksum = hash;
    unsigned count = message_count();
    set_current_message(p.first_new ? p.first_new : p.first_unread ? p.first_unread : count ? 1 : 0);
    return complete;
}

std::FILE *open_for_reading(const char *path) {
    int handle = rt::open(path, rt::OPEN_READ);
    if (handle < 0)
        return nullptr;
    std::FILE *stream = rt::fdopen(handle, "rb");
    if (stream == nullptr)
        rt::close(handle);
    return stream;
}

} // namespace

loaded_file_facts &loaded_facts() { return facts; }

uint64_t checksum_bytes(uint64_t hash, const char *bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= static_cast<unsigned char>(bytes[i]);
        hash *= 1099511628211ull;
    }
    return hash;
}

unsigned read_mailbox(const char *path) {
    finish_interrupted_rewrite(path);
    std::FILE *stream = open_for_reading(path);
    if (stream == nullptr)
        return 0;
    if (mailbox_name() != nullptr && std::strcmp(mailbox_name(), path) == 0) {
        std::fclose(stream);
        return message_count();
    }
    // The mailbox being left must be written back first; when that fails it
    // stays loaded, so none of its changes are lost.
    if (mailbox_name() != nullptr && quit_mailbox() != 0) {
        std::fclose(stream);
        return 0;
    }
    clear_message_table();
    set_loaded_mailbox(path, stream);
    facts = loaded_file_facts{};
    // The lock's own handle is closed before the stream is, as the lock wants.
    // A delivery holds the lock for moments: a lock held longer (or one we
    // may not take, on a read-only file) does not stop the reading.
    mailbox_lock lock;
    bool locked = take_mailbox_lock(path, false, lock, dot_need::wanted, true) == LOCK_TAKEN;
    load_lines(stream);
    if (locked)
        release_mailbox_lock(lock);
    return message_count();
}

} // namespace mail
