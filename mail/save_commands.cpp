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
#include "mail/message_list.h"
#include "mail/selected_messages.h"
#include "mail/text_lines.h"
#include "mail/variables.h"
#include "runtime/errors.h"

namespace mail {

namespace {

struct copy_totals {
    unsigned long long lines = 0;
    unsigned long long characters = 0;
};

// Copies the message's lines after the first `skip` ones; false when its
// stream could not be read or the target reported an error.
bool copy_message(const message_record &m, unsigned long skip, std::FILE *to, copy_totals &totals) {
    std::FILE *from = message_stream(m);
    if (from == nullptr || std::fseek(from, m.offset, SEEK_SET) != 0)
        return false;
    if (m.lines > skip)
        totals.lines += m.lines - skip;
    std::string line;
    for (unsigned long at = 1; at <= m.lines && read_text_line(from, line); ++at) {
        if (at <= skip)
            continue;
        std::fwrite(line.data(), 1, line.size(), to);
        totals.characters += line.size();
    }
    return !std::ferror(from) && !std::ferror(to);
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

} // namespace

// Variant bit 2: write (bodies only); variant bit 4: copy (states kept).
int cmd_save(int flags) {
    bool bodies_only = (flags & CMD_VARIANT_2) != 0;
    bool marks_saved = (flags & CMD_VARIANT_4) == 0;
    const char *typed = command_argument();
    if (typed == nullptr)
        typed = string_value(VAR_MBOX) ? string_value(VAR_MBOX) : "";
    std::string path = expand_folder_name(typed);
    locked_append out;
    int opened = begin_append(path.c_str(), out);
    if (opened != 0) {
        if (opened == -1)
            rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    const char *word = out.start_size > 0 ? "Appended" : "New file";
    copy_totals totals;
    if (!copy_selected(bodies_only, out.stream, totals)) {
        int saved = rt::error_number;
        abandon_append(out);
        if (!interrupt_pending()) {
            rt::error_number = saved;
            rt::perrorf("file \"%s\"", path.c_str());
        }
        return RESULT_ERROR;
    }
    if (finish_append(out) != 0) {
        rt::perrorf("file \"%s\"", path.c_str());
        return RESULT_ERROR;
    }
    if (marks_saved)
        for_each_selected([](unsigned, message_record &m) { set_state(m, STATE_SAVED); });
    std::printf("\"%s\" [%s] %llu/%llu\n", typed, word, totals.lines, totals.characters);
    return RESULT_DONE;
}

} // namespace mail
