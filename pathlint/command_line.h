// pathlint's command line: [-dmps] file_name.
#pragma once

#include "pathlint/name_rules.h"

namespace pathlint {

extern const char usage_text[];   // "Usage: pathlint [-dmps] file_name\n"

struct command_line {
    rules options;
    const char *file_name = nullptr;
};

// Reads the options and the one file name from argv.  On a command-line
// error writes the message and the usage line to standard error and returns
// false.
bool parse_command_line(int argc, char **argv, command_line &result);

} // namespace pathlint
