// edit and visual: one message handed to EDITOR (VISUAL) in the scratch
// file.  When the editor leaves different text (compared byte for byte, so
// an edit that keeps the length counts), the text is appended to the
// edited-message file and the message is read from there from now on; the
// mailbox itself changes only when it is quit.  Nothing of the record
// changes until the new text is safely in the edited-message file.
#include <cstdio>
#include <string>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/edited_text.h"
#include "mail/message_display.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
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
    std::FILE *file = edited_message_file();
    if (file == nullptr)
        return RESULT_ERROR;
    if (!take_edited_text(*m, after, file)) {
        rt::perrorf("write error");
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

} // namespace

int cmd_edit(int) { return edit_message(VAR_EDITOR); }

int cmd_visual(int) { return edit_message(VAR_VISUAL); }

} // namespace mail
