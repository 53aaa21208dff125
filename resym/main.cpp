// resym file.exe [file.map]: appends the map file's symbols to the executable.
#include "resym/resym.h"
#include "runtime/standard_options.h"
#include "runtime/startup.h"

int program_main(int argc, char **argv) {
    if (int status = rt::answer_standard_option(argc, argv, "resym", resym::usage_text); status >= 0)
        return status;
    return resym::run_resym(argc, argv);
}
