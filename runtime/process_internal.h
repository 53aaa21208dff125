// What the files that run commands, keep pipes and deliver the interrupt
// share among themselves; not part of the programs' interface.
#pragma once

#include <cstdio>

namespace rt::process {

// The runtime's break routine: the interrupt key delivers signal 2.
void break_routine();

// The shell that runs command lines: SHELL with "-c", else COMSPEC with the
// switch character and c, else the image's default shell (a variable that
// is set but empty names none).  False, with error number 2, when there is
// no shell.
struct command_shell {
    const char *path;
    char option[3];
};
bool find_command_shell(command_shell &shell);

} // namespace rt::process
