// The program driver: command line, start-up of the symbols, the BEGIN
// pass, the record loop over the input files named by ARGV, the END pass
// and the end of the process.
#pragma once

#include "tewl/interp/interp.h"

// 1 once an input file could not be opened.
extern int exit_status;

// The next main input stream (command-line assignments among the operands
// take effect on the way), or null when the input is exhausted.
in_stream *next_input_file();
// Runs the END items (once), closes every stream and ends the process.
[[noreturn]] void finish(int status);

// The whole program: options, parsing, running.  Never returns.
[[noreturn]] void tewl_main(int argc, char **argv);
