// The whole of test: the [ form, the expression and the exit status.
#pragma once

#include <cstdio>

namespace testcmd {

enum exit_status : int { STATUS_TRUE = 0, STATUS_FALSE = 1, STATUS_ERROR = 2 };

// Evaluates the expression in argv[1..argc-1] (without the closing "]"
// when the base name of argv[0] is "["); errors are written to `errors` as "test: message".
// The vector is unchanged afterwards.
int run_test(int argc, char **argv, std::FILE *errors);

} // namespace testcmd
