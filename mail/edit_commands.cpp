// edit and visual: one message handed to EDITOR (VISUAL) in the scratch
// file.  When the editor leaves different text (compared byte for byte, so
// an edit that keeps the length counts), the text is appended to the
// edited-message file and the message is read from there from now on; the
// mailbox itself changes only when it is quit.  Nothing of the record
// changes until the new text is safely in the edited-message file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/fault_points.h"
#include "mail/mailbox.h"
#include "mail/message_display.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/text_lines.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

const char *scratch_name() { return program.scratch_name ? program.scratch_name : ""; }

int report_temporary() {
    rt::perrorf("temporary file \"%s\"", scratch_name());
    return RESULT_ERROR;
}

// The whole file into `text`; false when it cannot be opened or read.
bool read_whole_file(const char *path, std::string &text) {
    int handle = rt::open(path, rt::OPEN_READ);
    if (handle < 0)
        return false;
    text.clear();
    char buffer[65536];
    int got;
    while ((got = rt::read(handle, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<std::size_t>(got));
    rt::close(handle);
    return got == 0;
}

// The message as the editor gets it (every header line, no number line),
// written to a new scratch file and kept in `text`.
int write_scratch(unsigned number, std::string &text) {
    std::FILE *scratch = create_scratch_file("wb");
    if (scratch == nullptr)
        return report_temporary();
    show_message(number, scratch, 0, SHOW_ALL_HEADERS | SHOW_NO_NUMBER);
    bool failed = std::ferror(scratch) != 0;
    if (std::fclose(scratch) != 0 || failed) {
        rt::perrorf("file \"%s\"", scratch_name());
        return RESULT_ERROR;
    }
    if (!read_whole_file(scratch_name(), text))
        return report_temporary();
    return RESULT_DONE;
}

int run_editor(string_variable editor) {
    std::string command = std::string(string_value(editor) ? string_value(editor) : "") + " " + scratch_name();
    std::fflush(stdout);
    int status = rt::system(command.c_str());
    if (status == -1)
        rt::perrorf("command \"%s\"", command.c_str());
    return status == 0 ? RESULT_DONE : RESULT_ERROR;
}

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

// The message's own "From " line, for an edited text that lost it.
std::string original_from_line(const message_record &m) {
    std::string line;
    std::FILE *from = message_stream(m);
    if (from == nullptr || std::fseek(from, m.offset, SEEK_SET) != 0 || !read_text_line(from, line))
        line.clear();
    return line;
}

// Appends the edited text to the edited-message file as a message and
// describes it in `edited` (lines before the first "From " line dropped).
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
        }
    }
    return std::fflush(file) == 0 && !std::ferror(file) && !fault_write_fails("edit");
}

// The record now describes the edited text in the edited-message file.
void take_edited(message_record &m, message_record &edited) {
    std::free(m.sender);
    m.sender = edited.sender;
    edited.sender = nullptr;
    m.lines = edited.lines;
    m.header_end = edited.header_end;
    m.size = edited.size;
    m.offset = edited.offset;
    std::memcpy(m.subject, edited.subject, sizeof m.subject);
    std::memcpy(m.date, edited.date, sizeof m.date);
    m.flags |= MESSAGE_EDITED;
}

int edit_message(string_variable editor) {
    unsigned number = first_selected();
    message_record *m = message_at(number);
    if (m == nullptr)
        return RESULT_ERROR;
    set_current_message(number);
    std::string before, after;
    if (int result = write_scratch(number, before))
        return result;
    if (int result = run_editor(editor))
        return result;
    if (!read_whole_file(scratch_name(), after))
        return report_temporary();
    forget_temporary(scratch_name());
    if (after == before)
        return RESULT_DONE;
    if (!has_from_line(after))
        after.insert(0, original_from_line(*m));
    std::FILE *file = edited_message_file();
    if (file == nullptr)
        return RESULT_ERROR;
    message_record edited;
    if (!append_edited_text(after, file, edited)) {
        std::free(edited.sender);
        rt::perrorf("write error");
        return RESULT_ERROR;
    }
    take_edited(*m, edited);
    return RESULT_DONE;
}

} // namespace

int cmd_edit(int) { return edit_message(VAR_EDITOR); }

int cmd_visual(int) { return edit_message(VAR_VISUAL); }

} // namespace mail
