// tewl, an interpreter of the AWK pattern-action language.
#include "runtime/startup.h"
#include "tewl/driver.h"
#include "runtime/large_stack.h"

namespace {

// 30000 nested function calls need far more than the host's default stack.
constexpr unsigned long TEWL_STACK_RESERVE = 1024ul * 1024 * 1024;

void run_tewl(int argc, char **argv) { tewl_main(argc, argv); }

} // namespace

int program_main(int argc, char **argv) {
    rt::run_on_large_stack(run_tewl, argc, argv, TEWL_STACK_RESERVE);
    return 0;
}
