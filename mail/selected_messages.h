// The walk that most message commands make: every selected message in table
// order, each becoming the current message in turn.  Owned by the display side.
#pragma once

#include "mail/message_table.h"

namespace mail {

// Calls `act` (number, record) for each selected message, making it the
// current message first.
template <typename Action>
void for_each_selected(Action act) {
    for (unsigned n = 1; n <= message_count(); ++n) {
        message_record &m = *message_at(n);
        if (!is_selected(m))
            continue;
        set_current_message(n);
        act(n, m);
    }
}

} // namespace mail
