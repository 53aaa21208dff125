// The program's entry: the program name, the options, the start-up sequence
// (scratch name, variables, environment import, default paths), the start-up
// files, and the choice between reading mode and sending mode.
// Owned by the core.
#pragma once

namespace mail {

// Runs mail with its command line; the result is the exit status.
int run_mail(int argc, char **argv);

} // namespace mail
