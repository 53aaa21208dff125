// print, type, Print, Type, top and next (and the message-list lines, which
// run type): the selected messages on standard output, or through the pager
// when the display is estimated longer than crt lines.
#include <climits>
#include <cstdio>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/interrupts.h"
#include "mail/message_display.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"
#include "mail/pager.h"
#include "mail/variables.h"

namespace mail {

namespace {

// The lines a message shows: a MIME message the lines it shows decoded.
unsigned long shown_lines(const message_record &m, int show_flags) {
    return (m.flags & MESSAGE_MIME) && decoding_on() ? decoded_line_count(m, show_flags) : m.lines;
}

// The lines the display will take: -1, plus for each message the limit
// and its number line, or its lines and the two lines around it (adding up
// to at most the largest count, whatever toplines holds).
long long display_estimate(unsigned long limit, bool first_only, int show_flags) {
    constexpr unsigned long long most = LLONG_MAX;
    unsigned long long lines = 0;
    for (unsigned n = 1; n <= message_count(); ++n) {
        const message_record &m = *message_at(n);
        if (!is_selected(m))
            continue;
        unsigned long long adds = limit != 0 ? limit + 1ull : shown_lines(m, show_flags) + 2ull;
        lines = adds > most - lines ? most : lines + adds;
        if (first_only)
            break;
    }
    return static_cast<long long>(lines) - 1;
}

int show_selected(unsigned long limit, int show_flags, bool first_only) {
    long crt = number_value(VAR_CRT);
    display_output out = open_display(crt != 0 ? display_estimate(limit, first_only, show_flags) : 0, crt,
                                      string_value(VAR_PAGER));
    for (unsigned n = 1; n <= message_count() && !interrupt_pending(); ++n) {
        if (!is_selected(*message_at(n)))
            continue;
        set_current_message(n);
        show_message(n, out.stream, limit, show_flags | SHOW_DECODED);
        if (first_only)
            break;
        std::fputc('\n', out.stream);
    }
    close_display(out);
    return RESULT_DONE;
}

} // namespace

int cmd_print(int) { return show_selected(0, 0, false); }

int cmd_Print(int) { return show_selected(0, SHOW_ALL_HEADERS, false); }

int cmd_top(int) {
    long lines = number_value(VAR_TOPLINES);
    return show_selected(lines > 0 ? static_cast<unsigned long>(lines) : 0, 0, false);
}

int cmd_next(int) { return show_selected(0, 0, true); }

} // namespace mail
