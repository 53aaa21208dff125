// Running the interpreter on a stack large enough for its deepest
// recursion (30000 nested user-function calls, each of which costs the
// evaluator a few frames).
#pragma once

// Calls `entry(argc, argv)` on a thread with a large stack and waits; falls
// back to calling it directly when no such thread can be made.
void run_on_large_stack(void (*entry)(int, char **), int argc, char **argv);
