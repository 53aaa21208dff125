// The interrupt handler.  It runs at the point of interruption, so it only
// writes its message with a raw write and records the interrupt; the loops
// that poll interrupt_pending() do the rest.
#include "mail/interrupts.h"

#include <csignal>
#include <cstring>

#include "mail/program_state.h"
#include "mail/variables.h"
#include "runtime/handles.h"
#include "runtime/process.h"

namespace mail {

namespace {

volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t interrupt_count = 0;
volatile std::sig_atomic_t depth = 0;
const char *volatile waiting_prompt = nullptr;

void write_text(int handle, const char *text) { rt::write(handle, text, static_cast<unsigned>(std::strlen(text))); }

void on_interrupt(int) {
    rt::signal(rt::SIGNAL_INTERRUPT, on_interrupt);
    if (is_on(VAR_IGNORE)) {
        write_text(1, "@");
        return;
    }
    if (program.mode == 's' && interrupt_count == 0) {
        interrupt_count = 1;
        write_text(2, "(Interrupt -- one more to kill letter)\n");
        return;
    }
    write_text(1, "Interrupt\n");
    pending = 1;
    if (const char *prompt = waiting_prompt)
        write_text(1, prompt);
}

} // namespace

void install_interrupt_handler() {
    if (program.ignore_interrupts) {
        rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_IGNORE);
        return;
    }
    if (rt::signal(rt::SIGNAL_INTERRUPT, on_interrupt) == rt::SIGNAL_IGNORE)
        rt::signal(rt::SIGNAL_INTERRUPT, rt::SIGNAL_IGNORE);
}

bool interrupt_pending() { return pending != 0; }
void clear_interrupt() { pending = 0; }

void enter_resume_point() { depth = depth + 1; }
void leave_resume_point() {
    if (depth > 0)
        depth = depth - 1;
}

void leave_if_interrupted() {
    if (pending && depth == 0)
        leave_program(1);
}

void reset_interrupt_count() { interrupt_count = 0; }

void set_waiting_prompt(const char *prompt) { waiting_prompt = prompt; }

} // namespace mail
