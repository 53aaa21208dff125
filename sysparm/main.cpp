// sysparm parameter_name [pathname]: prints the parameter's value.
#include <cstdio>
#include <cstring>

#include "runtime/errors.h"
#include "runtime/standard_options.h"
#include "runtime/startup.h"
#include "sysparm/parameters.h"

namespace {

// Answers the standard options first, then lets the argument count choose: a name alone is looked
// up among the system-wide parameters, a name with a path among the path parameters. The printing
// functions return the exit status, which program_main passes on.
const char usage_text[] = "Usage: sysparm parameter_name [pathname]\n";

enum exit_status : int { PRINTED = 0, USAGE_ERROR = 1, UNKNOWN_NAME = 2, PATH_NOT_EXAMINABLE = 3 };

// An error number of 1 is reserved for an identifier that has no value.
constexpr int kNoValueError = 1;

int print_value(long value) {
    std::printf("%ld\n", value);
    return PRINTED;
}

int print_system_parameter(const char *name) {
    // The search path is text, so it is matched before the lookup that leads to numeric values.
    if (std::strcmp(name, sysparm::kSearchPathName) == 0) {
        std::printf("%s\n", sysparm::kSearchPath);
        return PRINTED;
    }
    sysparm::parameter_id id = sysparm::find_parameter(sysparm::system_parameters, name);
    if (id == sysparm::NO_PARAMETER) return UNKNOWN_NAME;
    return print_value(sysparm::system_value(id));
}

int print_path_parameter(const char *name, const char *path) {
    // Cleared so that a leftover 1 is not taken below for an identifier without a value.
    rt::error_number = 0;
    sysparm::parameter_id id = sysparm::find_parameter(sysparm::path_parameters, name);
    if (id == sysparm::NO_PARAMETER) return UNKNOWN_NAME;
    long value = 0;
    if (!sysparm::path_value(path, id, value))
        return rt::error_number == kNoValueError ? UNKNOWN_NAME : PATH_NOT_EXAMINABLE;
    return print_value(value);
}

} // namespace

int program_main(int argc, char **argv) {
    // A negative status means no standard option was given, and the arguments are handled here.
    if (int status = rt::answer_standard_option(argc, argv, "sysparm", usage_text); status >= 0) return status;
    if (argc == 2) return print_system_parameter(argv[1]);
    if (argc == 3) return print_path_parameter(argv[1], argv[2]);
    std::fputs(usage_text, stderr);
    return USAGE_ERROR;
}
