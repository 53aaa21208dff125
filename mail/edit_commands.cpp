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
#include "mail/interrupts.h"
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

// The scratch file, holding the message for the editor; removed when the
// command ends.
class editor_file {
public:
    editor_file() : stream_(create_scratch_file("wb")) {}
    ~editor_file() {
        if (stream_ != nullptr)
            std::fclose(stream_);
        if (program.scratch_name != nullptr)
            forget_temporary(program.scratch_name);
    }
    editor_file(const editor_file &) = delete;
    editor_file &operator=(const editor_file &) = delete;

    const char *name() const { return program.scratch_name ? program.scratch_name : ""; }
    // The stream to write the message to; null when the file could not be made.
    std::FILE *stream() const { return stream_; }
    // Closes the stream; false when the text did not reach the file.
    bool close() {
        bool failed = std::ferror(stream_) != 0;
        failed = std::fclose(stream_) != 0 || failed;
        stream_ = nullptr;
        return !failed;
    }

private:
    std::FILE *stream_;
};

int report_temporary(const editor_file &file) {
    rt::perrorf("temporary file \"%s\"", file.name());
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
// kept in `text` as the file holds it.  An interrupted copy is no copy: its
// edit would cut the message short.
int write_message(unsigned number, editor_file &file, std::string &text) {
    if (file.stream() == nullptr)
        return report_temporary(file);
    bool shown = show_message(number, file.stream(), 0, SHOW_ALL_HEADERS | SHOW_NO_NUMBER);
    if (!file.close() || !shown) {
        rt::perrorf("file \"%s\"", file.name());
        return RESULT_ERROR;
    }
    if (interrupt_pending())
        return RESULT_ERROR;
    if (!read_whole_file(file.name(), text))
        return report_temporary(file);
    return RESULT_DONE;
}

int run_editor(string_variable editor, const editor_file &file) {
    std::string command = std::string(string_value(editor) ? string_value(editor) : "") + " " + file.name();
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
    editor_file file;
    std::string before, after;
    if (int result = write_message(number, file, before))
        return result;
    if (int result = run_editor(editor, file))
        return result;
    if (!read_whole_file(file.name(), after))
        return report_temporary(file);
    if (after == before)
        return RESULT_DONE;
    std::FILE *edited = edited_message_file();
    if (edited == nullptr)
        return RESULT_ERROR;
    if (!take_edited_text(*m, after, edited)) {
        rt::perrorf("write error");
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

} // namespace

int cmd_edit(int) { return edit_message(VAR_EDITOR); }

int cmd_visual(int) { return edit_message(VAR_VISUAL); }

} // namespace mail
