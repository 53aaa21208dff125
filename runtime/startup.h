// Program start-up, the environment view and exit.
//
// The host's main() lives in the runtime: it presents the host's argument
// vector and environment to rt::_main as a DOS process image, and _main
// calls the program's own entry point, program_main.
#pragma once

// Every program of the suite defines this instead of main().
int program_main(int argc, char **argv);

namespace rt {

// The start routine: builds the argument vector from the current process
// image, calls `program` (program_main for a real program, any entry in the
// tests) and passes its result to exit; never returns.
[[noreturn]] void _main(int (*program)(int argc, char **argv));

// The value of the first environment string (from the environment start on)
// whose name equals `name` exactly; null when there is none.
const char *getenv(const char *name);

// The environment view: the ordinary environment strings, argument entries
// excluded, ended by a null pointer.
char **environment();

// Flushes every open stream, then ends the process with status & 0xFF.
[[noreturn]] void exit(int status);

} // namespace rt
