// tewl, an interpreter of the AWK pattern-action language.
#include "runtime/startup.h"
#include "tewl/front/driver.h"
#include "tewl/interp/large_stack.h"

namespace {

void run_tewl(int argc, char **argv) { tewl_main(argc, argv); }

} // namespace

int program_main(int argc, char **argv) {
    run_on_large_stack(run_tewl, argc, argv);
    return 0;
}
