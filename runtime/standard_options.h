// The two options every command-line user tries first, answered the same
// way by every program of the suite except `test` (whose one-argument
// expression "--help" is a string test): as argument 1, "--help" writes the
// program's usage text and "--version" the program's name and the suite's
// version, both to standard output.  No other option rule changes.
#pragma once

namespace rt {

// The suite's version, the one every program reports.
extern const char suite_version[];

// -1 when argument 1 is neither option; otherwise the answer has been
// written and the result is the exit status: 0, or 1 when standard output
// could not take it.  `usage` is the program's usage text, `name` the
// program's name when argument 0 gives none.
int answer_standard_option(int argc, char **argv, const char *name, const char *usage);

} // namespace rt
