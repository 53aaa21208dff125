/*
 * Turns a command line into an exit status. The [ form first checks and hides its closing ], then
 * both forms go through evaluate_arguments, where expect_end has to run before the error is looked
 * at, or leftover arguments would go unnoticed.
 */
#include "testcmd/test_command.h"

#include <cstring>

#include "runtime/paths.h"
#include "testcmd/expression.h"

namespace testcmd {

namespace {

int report(std::FILE *errors, const char *message) {
    std::fprintf(errors, "test: %s\n", message);
    return STATUS_ERROR;
}

int evaluate_arguments(int argc, char **argv, std::FILE *errors) {
    // Also reached by "[ ]", whose count is 1 once the ] is hidden.
    if (argc <= 1) return STATUS_FALSE;
    expression_parser parser(argv + 1);
    bool result = parser.expression(true);
    parser.expect_end();
    if (parser.error()) return report(errors, parser.error());
    return result ? STATUS_TRUE : STATUS_FALSE;
}

// Called as [ by any path (a shell may pass the path it found): the base
// name of argument 0 decides.
bool called_as_bracket(int argc, char **argv) { return argc >= 1 && std::strcmp(rt::base_name(argv[0]), "[") == 0; }

} // namespace

int run_test(int argc, char **argv, std::FILE *errors) {
    if (!called_as_bracket(argc, argv)) return evaluate_arguments(argc, argv, errors);
    if (argc < 2 || std::strcmp(argv[argc - 1], "]") != 0) return report(errors, "unbalanced []");
    char *closing = argv[argc - 1];
    // The parser stops at a null pointer, not at a count, so the ] has to be blanked out.
    argv[argc - 1] = nullptr;
    int status = evaluate_arguments(argc - 1, argv, errors);
    argv[argc - 1] = closing;
    return status;
}

} // namespace testcmd
