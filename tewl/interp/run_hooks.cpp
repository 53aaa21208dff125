// The hooks through which the interpreter reaches the driver's operands and
// the end of the run.
#include "runtime/startup.h"
#include "tewl/interp/interp.h"

in_stream *(*next_input_hook)();
void (*finish_hook)(int status);
std::jmp_buf record_jump;

in_stream *next_main_input() { return next_input_hook ? next_input_hook() : nullptr; }

void finish_run(int status) {
    if (finish_hook)
        finish_hook(status);
    rt::exit(status);
}
