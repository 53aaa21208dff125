// What the files that run commands, keep pipes and deliver the interrupt
// share among themselves; not part of the programs' interface.
#pragma once

#include <cstdio>

namespace rt::process {

// The runtime's break routine: the interrupt key delivers signal 2.
void break_routine();

// The handle a stream works on: the one given to rt::fdopen, else the C
// library's own descriptor.
int stream_handle(std::FILE *stream);

} // namespace rt::process
