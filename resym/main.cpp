// resym file.exe [file.map]: appends the map file's symbols to the executable.
#include "resym/resym.h"
#include "runtime/startup.h"

int program_main(int argc, char **argv) { return resym::run_resym(argc, argv); }
