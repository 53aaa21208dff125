// The interrupt key (Ctrl-C).  Owned by the core.
//
// The handler only records the interrupt (and writes its message); it never
// jumps out of the code it interrupted.  Work that may take long (listings,
// copies, reading input) polls interrupt_pending() and returns as soon as it
// is set; the command loop and the composer are the resume points: when a
// command returns with an interrupt pending, the command loop clears the
// selection marks and the interrupt and prompts again; the composer abandons
// the message.  With the ignore variable on, interrupts only write '@'.
#pragma once

namespace mail {

// Installs the handler, unless -i was given or interrupts were already
// ignored when the program started.
void install_interrupt_handler();

// An interrupt asked the current work to stop.
bool interrupt_pending();
void clear_interrupt();

// The command loop and the composer bracket their work with these; while the
// depth is 0 an interrupt ends the program (status 1) at the next poll.
void enter_resume_point();
void leave_resume_point();

// With an interrupt pending and no resume point, removes the temporary
// files and ends the program with status 1; otherwise returns.
void leave_if_interrupted();

// The composer resets the count after every line it reads: the first
// interrupt after a line only warns, the second kills the letter.
void reset_interrupt_count();

// The text the command loop is waiting at, written again after "Interrupt"
// so the user sees a fresh prompt; null when not waiting at the prompt.
void set_waiting_prompt(const char *prompt);

} // namespace mail
