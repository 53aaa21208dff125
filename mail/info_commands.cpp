// The small informational and environment commands: =, ? (help), version,
// list, shell and cd (chdir).
#include <cstdio>
#include <cstring>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/help_text.h"
#include "mail/message_table.h"
#include "mail/program_state.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/paths.h"
#include "runtime/process.h"

namespace mail {

int cmd_equals(int) {
    std::printf("%u\n", current_message());
    return RESULT_DONE;
}

int cmd_help(int) {
    std::printf(HELP_FORMAT, program.name);
    return RESULT_DONE;
}

int cmd_version(int) {
    std::printf("%s version %s %s\n", program.name, "3.1", "89.07.20");
    return RESULT_DONE;
}

// The names in table order, comma-separated, in lines short of 72 columns.
int cmd_list(int) {
    // "!" is printed by hand because run_command handles it before any table lookup.
    std::fputs("Commands are:\n!,", stdout);
    std::size_t column = 3;
    std::span<const command_entry> table = command_table();
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The width is the name plus its comma; the blank is added only once the name is known not
        // to start a line. A four-letter name has width 5, so at column 67 it moves to a new line
        // and at column 66 it stays.
        std::size_t width = std::strlen(table[i].name) + 1;
        if (column + width >= 72) {
            std::putchar('\n');
            column = 0;
        }
        if (column != 0) {
            std::putchar(' ');
            ++width;
        }
        std::fputs(table[i].name, stdout);
        // The last name ends the line instead of taking a comma.
        if (i + 1 == table.size()) {
            std::putchar('\n');
            break;
        }
        std::putchar(',');
        column += width;
    }
    return RESULT_DONE;
}

int cmd_shell(int) {
    const char *shell = string_value(VAR_SHELL) ? string_value(VAR_SHELL) : "sh";
    char *arguments[] = {const_cast<char *>(shell), nullptr};
    // Buffered output has to go out first, or it could appear after the shell's own output.
    std::fflush(stdout);
    if (rt::spawnvp(shell, arguments) != 0) {
        rt::perrorf("%s", shell);
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

int cmd_cd(int) {
    const char *directory = next_word();
    // The directory word is already consumed here, so anything left is a second argument, and it
    // is refused before the directory changes.
    if (rest_has_word()) {
        std::fputs("cd: too many arguments\n", stdout);
        return RESULT_ERROR;
    }
    // Without an argument the target is the home variable, or an empty path when that is unset.
    if (directory == nullptr)
        directory = string_value(VAR_HOME) ? string_value(VAR_HOME) : "";
    if (rt::chdir(directory) != 0) {
        rt::perrorf("dir");
        return RESULT_ERROR;
    }
    return RESULT_DONE;
}

} // namespace mail
