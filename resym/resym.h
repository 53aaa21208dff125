// The whole of resym: checks the executable, reads the map file and
// appends the symbol block.
#pragma once

namespace resym {

enum exit_status : int { STATUS_DONE = 0, STATUS_FAILED = 1 };

extern const char usage_text[];   // "Usage: resym file.exe [file.map]\n"

int run_resym(int argc, char **argv);

} // namespace resym
