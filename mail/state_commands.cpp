// The commands that change message states: delete (dp, dt), undelete,
// hold (preserve), mbox, touch; and size, Save and Copy, which change
// nothing.  The changes take effect when the mailbox is quit.
#include <cstdio>

#include "mail/command_table.h"
#include "mail/commands.h"
#include "mail/message_display.h"
#include "mail/selected_messages.h"
#include "mail/variables.h"

namespace mail {

namespace {

unsigned next_undeleted(unsigned from) {
    for (unsigned n = from + 1; n <= message_count(); ++n)
        if (!is_deleted(*message_at(n)))
            return n;
    return 0;
}

unsigned previous_undeleted(unsigned from) {
    for (unsigned n = from; n-- > 1;)
        if (!is_deleted(*message_at(n)))
            return n;
    return 0;
}

void show_current() {
    show_message(current_message(), stdout, 0, SHOW_DECODED);
    std::fflush(stdout);
}

int set_every_state(int state) {
    for_each_selected([state](unsigned, message_record &m) { set_state(m, state); });
    return RESULT_DONE;
}

} // namespace

// The variant bit (dp, dt) shows the next message, or says "At EOF".
int cmd_delete(int flags) {
    bool show_next = (flags & CMD_VARIANT_4) != 0;
    for_each_selected([](unsigned, message_record &m) { m.flags |= MESSAGE_DELETED; });
    unsigned current = current_message();
    if (unsigned next = next_undeleted(current)) {
        set_current_message(next);
        if (show_next || is_on(VAR_AUTOPRINT))
            show_current();
        return RESULT_DONE;
    }
    if (show_next)
        std::fputs("At EOF\n", stdout);
    unsigned previous = previous_undeleted(current);
    set_current_message(previous);
    if (previous != 0 && !show_next && is_on(VAR_AUTOPRINT))
        show_current();
    return RESULT_DONE;
}

int cmd_undelete(int) {
    for_each_selected([](unsigned, message_record &m) { m.flags &= static_cast<uint16_t>(~MESSAGE_DELETED); });
    if (is_on(VAR_AUTOPRINT) && current_message() != 0)
        show_current();
    return RESULT_DONE;
}

int cmd_hold(int) { return set_every_state(STATE_PRESERVED); }

int cmd_mbox(int) { return set_every_state(STATE_MBOX); }

int cmd_touch(int) {
    for_each_selected([](unsigned, message_record &m) {
        if (state_of(m) != STATE_SAVED)
            set_state(m, STATE_READ);
    });
    return RESULT_DONE;
}

int cmd_size(int) {
    for_each_selected([](unsigned n, message_record &m) { std::printf("%u: %lu\n", n, m.size); });
    return RESULT_DONE;
}

int cmd_Save(int) { return RESULT_DONE; }

} // namespace mail
