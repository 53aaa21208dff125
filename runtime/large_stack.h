// Running a program's work on a stack of a chosen size.
#pragma once

namespace rt {

// Calls entry(argc, argv) on a stack that reserves `bytes` (the
// memory is committed only as the stack grows), and returns when it returns.
// When no such stack can be made, entry runs on the current one.
void run_on_large_stack(void (*entry)(int, char **), int argc, char **argv, unsigned long bytes);

} // namespace rt
