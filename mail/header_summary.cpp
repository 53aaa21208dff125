// The one-line header summary and the header page.
#include "mail/header_summary.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "mail/interrupts.h"
#include "mail/message_table.h"
#include "mail/mime_display.h"
#include "mail/terminal_text.h"
#include "mail/variables.h"

namespace mail {

namespace {

// State 2 gives 'U' and state 5 gives '*'; a state past the six characters prints as a blank
// instead of reading beyond them.
char state_character(const message_record &m) {
    static const char characters[] = " NUMP*";
    int state = state_of(m);
    return state < 6 ? characters[state] : ' ';
}

// The last two '!'-separated parts of a sender, or "??" when there is none.
const char *sender_display(const message_record &m) {
    if (m.sender == nullptr)
        return "??";
    const char *last = std::strrchr(m.sender, '!');
    if (last == nullptr)
        return m.sender;
    // Looks back from the last '!' for the one before it: "a!b!c" yields "b!c", while "a!b" has no
    // second '!' and is returned whole.
    for (const char *c = last - 1; c >= m.sender; --c)
        if (*c == '!')
            return c + 1;
    return m.sender;
}

} // namespace

void header_line(unsigned number) {
    const message_record *m = message_at(number);
    if (m == nullptr)
        return;
    // Columns are counted in characters as the terminal shows them.
    const char *sender = sender_display(*m);
    std::string decoded;
    std::string_view subject = summary_subject(*m, decoded);
    std::printf("%c%c%3u %-*s %s %4lu/%-5lu %.*s\n", number == current_message() ? '>' : ' ', state_character(*m),
                number, padded_width(sender, 18), sender, m->date, m->lines, m->size,
                bytes_within_columns(subject, sizeof m->subject - 1), subject.data());
}

unsigned long screen_lines() {
    long screen = number_value(VAR_SCREEN);
    return screen > 0 ? static_cast<unsigned long>(screen) : 0;
}

void header_page() {
    unsigned count = message_count();
    unsigned current = current_message();
    unsigned long screen = screen_lines();
    unsigned long first, last;
    if (screen != 0) {
        unsigned at = current == 0 ? 1 : current;
        first = (at - 1) / screen * screen + 1;
        last = first + screen - 1;
        if (last > count)
            last = count;
    } else {
        first = current == 0 ? 1 : current;
        last = count;
    }
    for (unsigned long n = first; n <= last && !interrupt_pending(); ++n)
        if (!is_deleted(*message_at(static_cast<unsigned>(n))))
            header_line(static_cast<unsigned>(n));
}

} // namespace mail
