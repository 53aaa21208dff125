// The condition state of `if`, `else` and `endif`: whether an `if` is open
// and whether commands are being skipped.  It survives from line to line and
// from one command file into the next.  Internal to the core.
#pragma once

namespace mail {

bool skipping_commands();
bool inside_if();
// A command file stopped at an error: the open `if` is forgotten and
// commands run again.
void close_if();

} // namespace mail
