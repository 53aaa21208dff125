// The hooks through which the interpreter reaches the driver's operands and
// its report of input errors.
#include "tewl/interp/interp.h"

in_stream *(*next_input_hook)();
void (*input_error_hook)(int error);

in_stream *next_main_input() { return next_input_hook ? next_input_hook() : nullptr; }

void report_main_input_error(int error) {
    if (input_error_hook)
        input_error_hook(error);
}
