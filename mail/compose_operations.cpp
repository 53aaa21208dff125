// What the escapes do to the message being composed: writing it out,
// reading text into it, handing it to an editor, copying messages into it.
#include <cstdio>
#include <string>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/compose.h"
#include "mail/mailbox.h"
#include "mail/message_display.h"
#include "mail/message_list.h"
#include "mail/message_table.h"
#include "mail/shell_word.h"
#include "mail/text_lines.h"
#include "mail/tilde_escapes.h"
#include "mail/variables.h"
#include "runtime/file_locks.h"
#include "runtime/runtime.h"

namespace mail {

namespace {

// Lines are counted by newline characters, so an unfinished last line adds characters but no line:
// "ab\ncd" counts as 1 line and 5 characters.
struct copy_count {
    unsigned long lines = 0;
    unsigned long characters = 0;
};

// Copies the rest of `from` to `to`, counting; false when writing failed.
bool copy_counting(std::FILE *from, std::FILE *to, copy_count &count) {
    // An int rather than a char, so that EOF stays distinct from every byte value.
    int c;
    while ((c = std::getc(from)) != EOF) {
        if (std::putc(c, to) == EOF)
            return false;
        ++count.characters;
        if (c == '\n')
            ++count.lines;
    }
    return true;
}

// A file created here is readable and writable by its owner only. The stream owns the handle once
// it exists; until then a failure must close the handle here or it would leak.
std::FILE *open_stream(const char *path, int flags, const char *mode) {
    int handle = rt::open(path, flags, 0600);
    if (handle < 0)
        return nullptr;
    std::FILE *stream = rt::fdopen(handle, mode);
    if (stream == nullptr)
        rt::close(handle);
    return stream;
}

// A file that will hold the text, truncated: an existing one keeps its
// mode, a new one is the user's alone, as folders are (a letter is private).
std::FILE *create_private_stream(const char *path) {
    int handle = rt::open(path, rt::OPEN_WRITE | rt::OPEN_TRUNCATE);
    for (int attempt = 0; handle < 0 && rt::error_number == rt::E_FILE_NOT_FOUND && attempt < 3; ++attempt) {
        handle = rt::create_new_file(path, false);
        if (handle < 0 && rt::error_number == rt::E_EXISTS)
            handle = rt::open(path, rt::OPEN_WRITE | rt::OPEN_TRUNCATE);
    }
    if (handle < 0)
        return nullptr;
    std::FILE *stream = rt::fdopen(handle, "w");
    if (stream == nullptr)
        rt::close(handle);
    return stream;
}

void print_count(std::string_view name, const copy_count &count) {
    std::printf("\"%.*s\" %lu/%lu\n", static_cast<int>(name.size()), name.data(), count.lines, count.characters);
}

} // namespace

int write_message(const char *path) {
    std::FILE *file = composition_file();
    if (!is_on(VAR_SAVE) || file == nullptr)
        return 0;
    std::fflush(file);
    std::fseek(file, 0, SEEK_END);
    if (std::ftell(file) == 0)
        return 0;
    std::FILE *target = stdout;
    if (path != nullptr) {
        target = create_private_stream(expand_folder_name(path));
        if (target == nullptr) {
            rt::perrorf("%s", path);
            return 3;
        }
    }
    std::fseek(file, 0, SEEK_SET);
    copy_count count;
    bool written = copy_counting(file, target, count);
    std::fseek(file, 0, SEEK_END);
    if (path == nullptr)
        return written ? 0 : 3;
    if (std::fclose(target) != 0 || !written) {
        rt::perrorf("%s", path);
        return 3;
    }
    print_count(path, count);
    return 0;
}

int read_into_message(std::string_view name) {
    std::string text(name);
    // A leading '!' makes the rest a shell command whose output is read; otherwise the name is a
    // file.
    bool command = !text.empty() && text[0] == '!';
    std::fflush(stdout);
    std::FILE *source = command ? rt::popen(text.c_str() + 1, "r")
                                : open_stream(expand_folder_name(text.c_str()), rt::OPEN_READ, "r");
    if (source == nullptr) {
        rt::perrorf("%s", text.c_str());
        return 3;
    }
    std::FILE *file = composition_file();
    std::fseek(file, 0, SEEK_END);
    copy_count count;
    copy_counting(source, file, count);
    if (command)
        rt::pclose(source);
    else
        std::fclose(source);
    // Only the name's first line is shown, so a command "!date\nwho" is reported as "!date".
    print_count(text.substr(0, text.find('\n')), count);
    std::fputs("(continue)\n", stdout);
    return 0;
}

bool edit_message(bool visual) {
    release_composition_stream();
    const char *editor = string_value(visual ? VAR_VISUAL : VAR_EDITOR);
    // The editor's value goes in as it stands, so the shell splits any options it holds; only the
    // file name passes through shell_word.
    std::string command = std::string(editor != nullptr ? editor : "") + " " + shell_word(composition_file_name());
    std::fflush(stdout);
    int status = rt::system(command.c_str());
    // Reopened whatever the editor's status, since composing goes on either way; false means the
    // composition file is gone.
    if (!reopen_composition_file())
        return false;
    if (status == 0)
        std::fputs("(continue)\n", stdout);
    return true;
}

int interpolate(std::string_view list, bool indent) {
    if (!mailbox_loaded()) {
        std::fputs("mail: not in interactive mode\n", stdout);
        return 3;
    }
    begin_command_line(std::string(list).c_str());
    if (parse_message_list(CMD_MESSAGE_LIST) != 0) {
        clear_marks();
        return 3;
    }
    std::FILE *file = composition_file();
    std::fseek(file, 0, SEEK_END);
    std::fputs("Interpolating:", stdout);
    for (unsigned number = 1; number <= message_count(); ++number) {
        if (!is_selected(*message_at(number)))
            continue;
        std::printf(" %u", number);
        show_message(number, file, 0, SHOW_ALL_HEADERS | SHOW_NO_NUMBER | SHOW_DECODED | (indent ? SHOW_TAB_INDENT : 0));
    }
    std::fputc('\n', file);
    std::fputc('\n', stdout);
    clear_marks();
    return 0;
}

} // namespace mail
