// test expression, or [ expression ]: the result is the exit status.
#include <cstdio>

#include "runtime/startup.h"
#include "testcmd/test_command.h"

int program_main(int argc, char **argv) { return testcmd::run_test(argc, argv, stderr); }
