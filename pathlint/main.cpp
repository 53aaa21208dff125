// pathlint [-dmps] file_name: the verdict on the name is the exit status.
#include "pathlint/command_line.h"
#include "runtime/standard_options.h"
#include "runtime/startup.h"

int program_main(int argc, char **argv) {
    if (int status = rt::answer_standard_option(argc, argv, "pathlint", pathlint::usage_text); status >= 0)
        return status;
    pathlint::command_line line;
    if (!pathlint::parse_command_line(argc, argv, line)) return pathlint::COMMAND_LINE_ERROR;
    return pathlint::check_name(line.file_name, line.options);
}
