// from, headers and z: header lines of chosen messages, and the header page
// around the current message.
#include <cstdio>

#include "mail/command_line.h"
#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/header_summary.h"
#include "mail/interrupts.h"
#include "mail/message_list.h"
#include "mail/message_table.h"

namespace mail {

int cmd_from(int) {
    for (unsigned n = 1; n <= message_count() && !interrupt_pending(); ++n)
        if (is_selected(*message_at(n)))
            header_line(n);
    return RESULT_DONE;
}

int cmd_headers(int) {
    if (unsigned first = first_selected())
        set_current_message(first);
    header_page();
    return RESULT_DONE;
}

// z, z+ move a page forward, z- a page back; then the page.
int cmd_z(int) {
    const char *word = next_word();
    if (word != nullptr && rest_has_word()) {
        std::printf("Extra arguments after \"%s\" command\n", "z");
        return RESULT_ERROR;
    }
    if (word != nullptr && word[0] != '+' && word[0] != '-') {
        std::printf("\"z\" command must be followed by \"+\" or \"-\"\n");
        return RESULT_ERROR;
    }
    unsigned long screen = screen_lines();
    unsigned long current = current_message();
    if (word == nullptr || word[0] == '+') {
        current += screen;
        if (current > message_count())
            current = message_count();
    } else {
        current = current <= screen ? 1 : current - screen;
        if (current > message_count())
            current = message_count();
    }
    set_current_message(static_cast<unsigned>(current));
    header_page();
    return RESULT_DONE;
}

} // namespace mail
