// Quitting a mailbox: read messages move to MBOX, the others are written
// back, mail that arrived meanwhile is kept.  Everything happens under the
// mailbox's lock (and MBOX's): the new contents of both files are written
// into the rewrite's journal, then copied back over them, so a full
// disk or a crash never loses a message and a program that opened the
// mailbox before taking the lock still appends to the right file.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mail/mailbox.h"
#include "mail/mailbox_lock.h"
#include "mail/mailbox_rewrite.h"
#include "mail/mailbox_state.h"
#include "mail/message_lines.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/regular_files.h"
#include "mail/text_lines.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/file_locks.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

constexpr long BLOCK = 65536;

enum class fate { to_mbox, stays, dropped };

fate fate_of(const message_record &m, bool moving) {
    if (is_deleted(m))
        return fate::dropped;
    int state = state_of(m);
    if (state == STATE_SAVED && !is_on(VAR_KEEPSAVE))
        return fate::dropped;
    if (moving && (state == STATE_READ || state == STATE_MBOX))
        return fate::to_mbox;
    return fate::stays;
}

// One file's new contents being written: the stream, and whether what was
// written so far ends inside a line (known as it is written, never read
// back).
struct staging {
    std::FILE *out;
    bool inside_line = false;

    void wrote(const char *bytes, std::size_t length) {
        if (length > 0)
            inside_line = bytes[length - 1] != '\n';
    }
};

// Appends `length` bytes of the handle from `offset`.
bool append_from_handle(int handle, long offset, long length, staging &to) {
    static char buffer[BLOCK];
    while (length > 0) {
        unsigned want = static_cast<unsigned>(length < BLOCK ? length : BLOCK);
        if (rt::lseek(handle, offset, SEEK_SET) < 0)
            return false;
        int got = rt::read(handle, buffer, want);
        if (got <= 0 || std::fwrite(buffer, 1, static_cast<std::size_t>(got), to.out) != static_cast<std::size_t>(got))
            return false;
        to.wrote(buffer, static_cast<std::size_t>(got));
        offset += got;
        length -= got;
    }
    return true;
}

// The loaded bytes are still what the file holds from its start.
bool loaded_bytes_unchanged(int handle) {
    const loaded_file_facts &facts = loaded_facts();
    static char buffer[BLOCK];
    content_checksum sum;
    long at = 0;
    while (at < facts.size) {
        long want = facts.size - at < BLOCK ? facts.size - at : BLOCK;
        if (rt::lseek(handle, at, SEEK_SET) < 0)
            return false;
        int got = rt::read(handle, buffer, static_cast<unsigned>(want));
        if (got <= 0)
            return false;
        sum.add(buffer, static_cast<std::size_t>(got));
        at += got;
    }
    return sum.value() == facts.checksum;
}

// Ends what was staged with a newline when it lacks one, so that the
// message staged next starts its "From " line on a line of its own (the last
// message of a file may end without a newline).
void begin_line(staging &to) {
    if (to.inside_line)
        std::fputc('\n', to.out);
    to.inside_line = false;
}

// The bytes at `offset` begin a message ("From ").  Mail that arrived after
// a message that was still being written continues that message's line.
bool starts_message(int handle, long offset) {
    char start[5];
    return rt::lseek(handle, offset, SEEK_SET) == offset && rt::read(handle, start, 5) == 5 &&
           std::memcmp(start, "From ", 5) == 0;
}

// copy_with_status, and whether the message's last line lacks its newline.
bool copy_message_with_status(const message_record &m, std::FILE *stream, bool &unended) {
    message_lines text(m);
    const char *status = state_of(m) == STATE_READ ? "RO" : "O";
    line_piece piece;
    // The header line by line, up to the place of the "Status: " line: an
    // old one is replaced (all its pieces), else the line goes before the
    // separator.
    bool replacing = false;
    while (m.header_end != 0 && text.next_piece(piece)) {
        unsigned long number = text.line_number();
        if (piece.starts_line && (number == m.header_end || piece.begins_with("Status: ")))
            replacing = number != m.header_end;
        if (replacing && !piece.ends_line)
            continue;
        if (replacing || number == m.header_end) {
            bool crlf = piece.text.size() >= 2 && piece.text[piece.text.size() - 2] == '\r';
            std::fprintf(stream, "Status: %s%s", status, crlf ? "\r\n" : "\n");
            if (!replacing)
                std::fwrite(piece.text.data(), 1, piece.text.size(), stream);
            break;
        }
        std::fwrite(piece.text.data(), 1, piece.text.size(), stream);
    }
    while (text.next_block(piece))
        std::fwrite(piece.text.data(), 1, piece.text.size(), stream);
    unended = text.ended_without_newline();
    return !text.failed() && !std::ferror(stream);
}

// Writes every message whose fate is `wanted` and counts them; false when
// writing failed.
bool stage_messages(fate wanted, bool moving, staging &to, unsigned &count) {
    for (unsigned n = 1; n <= message_count(); ++n)
        if (fate_of(*message_at(n), moving) == wanted) {
            begin_line(to);
            bool unended = false;
            if (!copy_message_with_status(*message_at(n), to.out, unended))
                return false;
            to.inside_line = unended;
            ++count;
        }
    return true;
}

struct quit_plan {
    std::string mbox;
    unsigned moved = 0, held = 0;
    bool new_mail = false;
};

// MBOX's new contents: the moved messages before its old ones (after them
// with `append`).
bool stage_mbox(int mbox_handle, std::FILE *out, quit_plan &plan) {
    long old_size = rt::lseek(mbox_handle, 0, SEEK_END);
    if (old_size < 0)
        return false;
    staging to{out};
    bool after = is_on(VAR_APPEND);
    if (after && !append_from_handle(mbox_handle, 0, old_size, to))
        return false;
    if (!stage_messages(fate::to_mbox, true, to, plan.moved))
        return false;
    if (!after && old_size > 0)
        begin_line(to);
    return after || append_from_handle(mbox_handle, 0, old_size, to);
}

// The mailbox's new contents: the lines before its first message, the
// messages that stay, and the mail that arrived since loading.
bool stage_mailbox(int box_handle, long present_size, bool moving, std::FILE *out, quit_plan &plan) {
    const loaded_file_facts &facts = loaded_facts();
    staging to{out};
    if (!append_from_handle(box_handle, 0, facts.preamble_size, to))
        return false;
    if (!stage_messages(fate::stays, moving, to, plan.held))
        return false;
    if (present_size > facts.size) {
        plan.new_mail = true;
        ++plan.held;
        if (starts_message(box_handle, facts.size))
            begin_line(to);
        if (!append_from_handle(box_handle, facts.size, present_size - facts.size, to))
            return false;
    }
    return true;
}

// The file at `path` is the one open on `handle` (a link to it, say).
bool is_same_file(const char *path, int handle) {
    rt::file_identity named, open;
    return rt::identity_of_path(path, named) == 0 && rt::identity_of_handle(handle, open) == 0 && named == open;
}

bool any_to_mbox() {
    for (unsigned n = 1; n <= message_count(); ++n)
        if (fate_of(*message_at(n), true) == fate::to_mbox)
            return true;
    return false;
}

void report(const quit_plan &plan, const char *path) {
    if (plan.moved != 0)
        std::printf("Saved %u message%s in \"%s\"\n", plan.moved, plan.moved == 1 ? "" : "s", plan.mbox.c_str());
    if (plan.new_mail)
        std::fputs("New mail has arrived\n", stdout);
    if (plan.held != 0)
        std::printf("Held %u message%s in \"%s\"\n", plan.held, plan.held == 1 ? "" : "s", path);
}

// Under the mailbox's lock: stage, rewrite, report.  0 or 3.
int quit_locked(const char *path, mailbox_lock &box) {
    long present = rt::lseek(box.handle, 0, SEEK_END);
    if (present < loaded_facts().size || !loaded_bytes_unchanged(box.handle)) {
        std::printf("\"%s\" was rewritten by another program; it and MBOX are left as they are\n", path);
        return 3;
    }
    quit_plan plan;
    plan.mbox = string_value(VAR_MBOX) ? string_value(VAR_MBOX) : "";
    bool moving = !is_on(VAR_HOLD) && any_to_mbox() && plan.mbox != path;
    // MBOX as a device or a pipe would swallow the messages: they stay held.
    if (moving && refuse_other_than_file(plan.mbox.c_str(), "mail file"))
        moving = false;
    // So would MBOX that is the mailbox itself (a link to it).
    if (moving && is_same_file(plan.mbox.c_str(), box.handle)) {
        std::printf("MBOX \"%s\" is the mailbox itself; its messages are held in \"%s\"\n", plan.mbox.c_str(), path);
        moving = false;
    }
    mailbox_lock mbox;
    if (moving && !lock_for_rewrite(plan.mbox.c_str(), true, mbox))
        return 3;
    // The new contents are written straight into the rewrite's journal.
    std::vector<rewrite_entry> entries;
    if (moving)
        entries.push_back({plan.mbox.c_str(), mbox.handle, nullptr, 0, 0,
                           [&](std::FILE *journal) { return stage_mbox(mbox.handle, journal, plan); }});
    entries.push_back({path, box.handle, nullptr, 0, 0, [&](std::FILE *journal) {
                           return stage_mailbox(box.handle, present, moving, journal, plan);
                       }});
    int result = rewrite_in_place(path, entries);
    if (result == 0)
        report(plan, path);
    if (moving)
        release_mailbox_lock(mbox);
    return result;
}

} // namespace

bool copy_with_status(const message_record &m, std::FILE *stream) {
    bool unended = false;
    return copy_message_with_status(m, stream, unended);
}

int quit_mailbox() {
    const char *path = mailbox_name();
    if (path == nullptr)
        return 0;
    if (!program.update) {
        forget_loaded_mailbox();
        return 0;
    }
    finish_interrupted_rewrite(path);
    mailbox_lock box;
    int result = 3;
    if (lock_for_rewrite(path, false, box)) {
        result = quit_locked(path, box);
        release_mailbox_lock(box);
    }
    if (result == 0)
        forget_loaded_mailbox();
    return result;
}

} // namespace mail
