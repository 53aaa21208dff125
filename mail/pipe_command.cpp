// pipe and the vertical bar: selected messages, every header line shown,
// written to a command's standard input.
#include <cstdio>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/interrupts.h"
#include "mail/message_display.h"
#include "mail/message_list.h"
#include "mail/selected_messages.h"
#include "mail/variables.h"
#include "runtime/errors.h"
#include "runtime/process.h"

namespace mail {

int cmd_pipe(int) {
    const char *command = command_argument();
    if (command == nullptr) {
        if (!string_is_set(VAR_CMD)) {
            std::fputs("variable \"cmd\" not set\n", stdout);
            return RESULT_ERROR;
        }
        command = string_value(VAR_CMD);
    }
    // Said before the command starts: it runs side by side with us, and what
    // it prints must come after this line.
    std::printf("Pipe to: \"%s\"\n", command);
    std::fflush(stdout);
    std::FILE *stream = rt::popen(command, "w");
    if (stream == nullptr) {
        rt::perrorf("command \"%s\"", command);
        return RESULT_ERROR;
    }
    unsigned long long lines = 0, characters = 0;
    char separator = is_on(VAR_PAGE) ? '\f' : '\n';
    for_each_selected([&](unsigned n, message_record &m) {
        if (interrupt_pending())
            return;
        show_message(n, stream, 0, SHOW_ALL_HEADERS);
        std::fputc(separator, stream);
        lines += m.lines;
        characters += m.size;
    });
    rt::pclose(stream);
    std::printf("\"%s\" %llu/%llu\n", command, lines, characters);
    return RESULT_DONE;
}

} // namespace mail
