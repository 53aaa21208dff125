// save, write and copy: selected messages appended to a file as they are
// stored (write without their header), under the mailbox lock, so that a
// delivery or a quit of the same file cannot interleave.  The append is
// committed to disk before any message is marked saved: a message whose copy
// did not complete keeps its state and so stays in the mailbox.
#include <cstdio>
#include <string>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/interrupts.h"
#include "mail/mailbox.h"
#include "mail/mailbox_append.h"
#include "mail/message_lines.h"
#include "mail/message_list.h"
#include "mail/selected_messages.h"
#include "mail/text_lines.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

struct copy_totals {
    unsigned long long lines = 0;
    unsigned long long characters = 0;
};

// Copies the message's lines after the first `skip` ones; false when its
// stream could not be read or the target reported an error.
bool copy_message(const message_record &m, unsigned long skip, std::FILE *to, copy_totals &totals) {
    if (message_stream(m) == nullptr)
        return false;
    if (m.lines > skip)
        totals.lines += m.lines - skip;
    message_lines text(m);
    line_piece piece;
    // The skipped lines are read piece by piece, the rest in blocks.
    unsigned long skipped = 0;
    while (skipped < skip && text.next_piece(piece))
        if (piece.ends_line)
            ++skipped;
    while (text.next_block(piece)) {
        std::fwrite(piece.text.data(), 1, piece.text.size(), to);
        totals.characters += piece.text.size();
    }
    // A message that ends without a newline (the last one of a file) gets
    // one, so that the next message appended starts a line of its own.
    if (text.ended_without_newline()) {
        std::fputc('\n', to);
        ++totals.characters;
    }
    return !text.failed() && !std::ferror(to);
}

// Every selected message into the append; false as soon as one fails or an
// interrupt stops the copy.
bool copy_selected(bool bodies_only, std::FILE *to, copy_totals &totals) {
    bool copied = true;
    for_each_selected([&](unsigned, message_record &m) {
        if (copied && !interrupt_pending())
            copied = copy_message(m, bodies_only ? m.header_end : 0, to, totals);
    });
    return copied && !interrupt_pending();
}

// Where the copies go: a locked append to a file, or a plain stream to a
// device or a named pipe (/dev/null, a FIFO), which can be neither locked
// nor cut back nor committed to disk.
struct save_target {
    locked_append file;
    std::FILE *device = nullptr;

    std::FILE *stream() const { return device ? device : file.stream; }
    bool existed() const { return !device && file.start_size > 0; }
};

// 0, -1 (the caller reports the name) or -2 (a busy lock, reported).
int open_target(const std::string &path, save_target &target) {
    if (!rt::is_device(path.c_str()))
        return begin_append(path.c_str(), target.file);
    int handle = rt::open(path.c_str(), rt::OPEN_WRITE | rt::OPEN_APPEND);
    if (handle < 0)
        return -1;
    target.device = rt::fdopen(handle, "ab");
    if (target.device == nullptr) {
        rt::close(handle);
        return -1;
    }
    return 0;
}

// True when everything written reached the target.
bool finish_target(save_target &target) {
    if (!target.device)
        return finish_append(target.file) == 0;
    bool failed = std::ferror(target.device) != 0;
    return std::fclose(target.device) == 0 && !failed;
}

void abandon_target(save_target &target) {
    if (target.device)
        std::fclose(target.device);
    else
        abandon_append(target.file);
}

} // namespace

// Variant bit 2: write (bodies only); variant bit 4: copy (states kept).
int cmd_save(int flags) {
    bool bodies_only = (flags & CMD_VARIANT_2) != 0;
    bool marks_saved = (flags & CMD_VARIANT_4) == 0;
    const char *typed = command_argument();
    if (typed == nullptr)
        typed = string_value(VAR_MBOX) ? string_value(VAR_MBOX) : "";
    std::string path = expand_folder_name(typed);
    save_target out;
    int opened = open_target(path, out);
    if (opened != 0) {
        if (opened == -1)
            rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    const char *word = out.existed() ? "Appended" : "New file";
    copy_totals totals;
    if (!copy_selected(bodies_only, out.stream(), totals)) {
        int saved = rt::error_number;
        abandon_target(out);
        if (!interrupt_pending()) {
            rt::error_number = saved;
            rt::perrorf("file \"%s\"", path.c_str());
        }
        return RESULT_ERROR;
    }
    if (!finish_target(out)) {
        rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    if (marks_saved)
        for_each_selected([](unsigned, message_record &m) { set_state(m, STATE_SAVED); });
    std::printf("\"%s\" [%s] %llu/%llu\n", typed, word, totals.lines, totals.characters);
    return RESULT_DONE;
}

} // namespace mail
