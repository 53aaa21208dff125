// Loading a mailbox into the message table.  The file is read under its lock
// when the lock can be had, so a delivery in progress is never half loaded;
// a file we may not lock (read-only) is loaded without it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/fault_points.h"
#include "mail/interrupts.h"
#include "mail/mailbox.h"
#include "mail/mailbox_lock.h"
#include "mail/mailbox_rewrite.h"
#include "mail/mailbox_state.h"
#include "mail/message_table.h"
#include "mail/regular_files.h"
#include "mail/line_reader.h"
#include "mail/mime_display.h"
#include "mail/program_state.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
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
void copy_field(char *field, std::size_t room, std::string_view line, std::size_t at) {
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
void take_from_line(message_record &m, std::string_view line) {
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

void take_subject(message_record &m, std::string_view line) { copy_field(m.subject, sizeof m.subject, line, 9); }

namespace {

struct load_progress {
    message_record *latest = nullptr;
    bool header_ended = false;
    unsigned first_new = 0;
    unsigned first_unread = 0;
};

// A header line, seen by its first piece.
void header_line(load_progress &p, const line_piece &line) {
    message_record &m = *p.latest;
    if (line.is_empty_line()) {
        m.header_end = m.lines;
        p.header_ended = true;
        if (state_of(m) == STATE_NEW) {
            count_new_message();
            if (p.first_new == 0)
                p.first_new = message_count();
        } else if (state_of(m) == STATE_UNREAD && p.first_unread == 0) {
            p.first_unread = message_count();
        }
    } else if (line.begins_with("Subject: ")) {
        take_subject(m, line.text);
    } else if (is_mime_version_line(line.text)) {
        m.flags |= MESSAGE_MIME;
    } else if (line.begins_with("Status: ") && line.text.size() > 8) {
        if (line.text[8] == 'O') {
            set_state(m, STATE_UNREAD);
            count_unread_message();
        } else if (line.text[8] == 'R') {
            set_state(m, STATE_READ);
        }
    }
}

// The first piece of a line: a new message, a line of the latest one, or a
// line before the first message.  False when memory ran out (reported).
bool take_line(load_progress &p, const line_piece &line, long offset) {
    if (line.begins_with("From ")) {
        p.latest = add_message();
        if (p.latest == nullptr) {
            rt::perrorf("message header buffer");
            return false;
        }
        p.latest->offset = offset;
        p.latest->lines = 1;
        p.header_ended = false;
        take_from_line(*p.latest, line.text);
        if (message_count() == 2)
            fault_point("load-second-message");
    } else if (p.latest != nullptr) {
        ++p.latest->lines;
        if (!p.header_ended)
            header_line(p, line);
    }
    return true;
}

// Reads every line, in pieces of bounded size; false when memory ran out
// (reported).
bool load_lines(std::FILE *stream) {
    load_progress p;
    line_reader reader(stream, 0);
    line_piece piece;
    long offset = 0;
    content_checksum sum;
    bool complete = true;
    while (!interrupt_pending() && reader.next_piece(piece)) {
        if (piece.starts_line && !take_line(p, piece, offset)) {
            complete = false;
            break;
        }
        sum.add(piece.text.data(), piece.text.size());
        if (p.latest != nullptr)
            p.latest->size += piece.text.size();
        else
            facts.preamble_size += static_cast<long>(piece.text.size());
        offset += static_cast<long>(piece.text.size());
    }
    facts.size = offset;
    facts.checksum = sum.value();
    unsigned count = message_count();
    set_current_message(p.first_new ? p.first_new : p.first_unread ? p.first_unread : count ? 1 : 0);
    return complete;
}

std::FILE *open_for_reading(const char *path) {
    int handle = rt::open(path, rt::OPEN_READ);
    if (handle < 0)
        return nullptr;
    if (rt::is_device_handle(handle)) {
        rt::close(handle);
        return nullptr;
    }
    std::FILE *stream = rt::fdopen(handle, "rb");
    if (stream == nullptr)
        rt::close(handle);
    else   // the reader takes a window at a time: one read, not eight
        std::setvbuf(stream, nullptr, _IOFBF, line_reader::WINDOW);
    return stream;
}

} // namespace

loaded_file_facts &loaded_facts() { return facts; }

unsigned read_mailbox(const char *path) {
    if (is_other_than_file(path))
        return 0;
    // A file that will not be rewritten (-f, -u) is only read: opened for
    // reading, under the shared lock, with no dot file and no journal finished.
    bool writable = program.update;
    if (writable)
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
    int handle = fileno(stream);
    lock_result taken = writable ? take_mailbox_lock(path, false, lock, dot_need::wanted, true) : LOCK_FAILED;
    // A stale lock nobody can remove will stop the quit: say so now.
    if (taken == LOCK_STALE)
        report_lock_failure(taken, path, "%s");
    bool locked = writable ? taken == LOCK_TAKEN : take_reading_lock(handle);
    load_lines(stream);
    if (locked && writable)
        release_mailbox_lock(lock);
    else if (locked)
        rt::unlock_handle(handle);
    // An interrupted load leaves its last message partly read, which no
    // quit could write back exactly: the load is abandoned as a whole.
    if (interrupt_pending()) {
        forget_loaded_mailbox();
        facts = loaded_file_facts{};
        return 0;
    }
    return message_count();
}

} // namespace mail
