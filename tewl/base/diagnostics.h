// tewl's base layer: diagnostics and the run state they read.  Every error
// tewl detects ends the run through report_error or report_syserror:
// "tewl: ", the location, the message, and while parsing the context.  The
// layers above tell the report where it is through location_sources: the
// front end (syntax/) fills the parse-time parts when it is given a program
// source, the values (values/) the record number when NR is made; a part
// that is not filled in is left out.  running, phase and current_node are
// set by the driver and the evaluator and read here and by values/.
#pragma once

#include <cstdint>

struct cell;

// ---------------------------------------------------------------------------
// Run state read by the values and the diagnostics (set by the driver and
// the evaluator).

extern bool running;          // execution has started
extern uint16_t phase;        // BEGIN, END or 0
extern cell *current_node;    // the node the evaluator entered most recently

// What the layers above contribute to a report (null: nothing written).
struct location_sources {
    // While parsing: "file \"%s\": line %u: " for the text being read.
    void (*write_parse_location)();
    // While parsing, after the message: the context, the characters last read.
    void (*write_parse_context)();
    // While running in the main phase: the record number (NR's value).
    int32_t (*record_number)();
};
extern location_sources report_sources;

// ---------------------------------------------------------------------------
// Diagnostics.

[[noreturn]] void report_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void report_syserror(const char *format, ...) __attribute__((format(printf, 1, 2)));
// Text form of a character code: ^X, the character, or \ooo.
const char *printable_char(int c);
// When set, the fatal routines call this instead of ending the process
// (tests and fuzzing: it throws or jumps back to the caller).
extern void (*fatal_exit_hook)(int status);
// Ends the process with the status (through the hook when one is set).
[[noreturn]] void fatal_exit(int status);
