// folder (file) and folders: switching to another mailbox, and listing the
// folder directory.  The loaded mailbox is quit, with everything quitting
// guarantees, before the next one is loaded; when that quit fails it stays
// loaded.
#include <cstdio>
#include <cstring>
#include <string>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/folder_names.h"
#include "mail/interpreter.h"
#include "mail/interrupts.h"
#include "mail/login_name.h"
#include "mail/mailbox.h"
#include "mail/message_table.h"
#include "mail/regular_files.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/handles.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

namespace {

// The report for a file that cannot be opened or holds no message (a file
// that opened but holds none is reported as of an invalid format, rather
// than with whatever error came last).
int report_no_mail(const folder_choice &choice, bool opened) {
    if (opened)
        rt::error_number = rt::E_INVALID_FORMAT;
    if (!choice.user.empty())
        std::printf("No mail for %s.\n", choice.user.c_str());
    else
        rt::perrorf("mail file \"%s\"", choice.path.c_str());
    return RESULT_ERROR;
}

bool can_open(const char *path) {
    int handle = rt::open(path, rt::OPEN_READ);
    if (handle < 0)
        return false;
    rt::close(handle);
    return true;
}

bool is_loaded(const char *path) { return mailbox_name() != nullptr && std::strcmp(mailbox_name(), path) == 0; }

} // namespace

int cmd_folder(int) {
    const char *word = next_word();
    if (rest_has_word()) {
        std::printf("Extra arguments after \"%s\" command\n", rt::program_name);
        return RESULT_ERROR;
    }
    folder_choice choice = choose_folder(word, login_name(), previous_mailbox_name(), string_value(VAR_MBOX));
    if (choice.path.empty() && word != nullptr && word[0] == '#') {
        std::fputs("No previous file.\n", stdout);
        return RESULT_ERROR;
    }
    if (refuse_other_than_file(choice.path.c_str(), "mail file"))
        return RESULT_ERROR;
    if (!can_open(choice.path.c_str()))
        return report_no_mail(choice, false);
    if (!is_loaded(choice.path.c_str()) && quit_mailbox() != RESULT_DONE)
        return RESULT_ERROR;
    if (read_mailbox(choice.path.c_str()) == 0)
        return interrupt_pending() ? RESULT_ERROR : report_no_mail(choice, true);
    mailbox_summary(choice.path.c_str());
    return RESULT_DONE;
}

int cmd_folders(int) {
    if (!string_is_set(VAR_FOLDER)) {
        std::fputs("No value set for \"folder\" variable\n", stdout);
        return RESULT_ERROR;
    }
    const char *lister = string_value(VAR_LISTER) ? string_value(VAR_LISTER) : "";
    std::string command = std::string(lister) + " " + folder_directory();
    std::fflush(stdout);
    rt::system(command.c_str());
    return RESULT_DONE;
}

} // namespace mail
