// Signal dispositions 1 to 19.  Signal 2 is the interrupt key: its
// disposition is also set on the break vector (default: a break ends the
// program; ignore: breaks are ignored; a handler: the runtime's break
// routine raises signal 2).  A handler is delivered once: the disposition
// goes back to default, and since the break vector still leads to the break
// routine, further breaks are ignored until signal is called again.
#include "runtime/dos.h"
#include "runtime/process.h"
#include "runtime/process_internal.h"

namespace rt {

namespace {


constexpr int HIGHEST_SIGNAL = 19;

signal_handler dispositions[HIGHEST_SIGNAL + 1];
unsigned delivered = 0;

bool known(int number) { return number >= 1 && number <= HIGHEST_SIGNAL; }

// The interrupt's previous disposition as the break vector shows it.
signal_handler interrupt_disposition() {
    switch (dos::image().get_break()) {
    case dos::break_action::ignore: return SIGNAL_IGNORE;
    case dos::break_action::end_program: return SIGNAL_DEFAULT;
    case dos::break_action::call_routine: break;
    }
    return dispositions[SIGNAL_INTERRUPT];
}

void set_break_vector(signal_handler disposition) {
    const dos::services &dos = dos::image();
    if (disposition == SIGNAL_DEFAULT)
        dos.set_break(dos::break_action::end_program, nullptr);
    else if (disposition == SIGNAL_IGNORE)
        dos.set_break(dos::break_action::ignore, nullptr);
    else
        dos.set_break(dos::break_action::call_routine, process::break_routine);
}

} // namespace

signal_handler signal(int number, signal_handler disposition) {
    if (!known(number))
        return SIGNAL_DEFAULT;
    signal_handler previous = number == SIGNAL_INTERRUPT ? interrupt_disposition() : dispositions[number];
    dispositions[number] = disposition;
    if (number == SIGNAL_INTERRUPT)
        set_break_vector(disposition);
    return previous;
}

int raise(int number) {
    if (!known(number))
        return -1;
    signal_handler handler = dispositions[number];
    if (handler == SIGNAL_DEFAULT || handler == SIGNAL_IGNORE)
        return 0;
    ++delivered;
    dispositions[number] = SIGNAL_DEFAULT;
    handler(number);
    return 0;
}

namespace process {

void break_routine() { rt::raise(SIGNAL_INTERRUPT); }

} // namespace process
} // namespace rt
