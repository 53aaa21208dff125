// sysparm run as a program: both tables, the path check and the usage error.
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

harness::ProgramCase param(std::vector<std::string> args, std::string output, int status = 0) {
    harness::ProgramCase c;
    // The name is built from args before args is moved into the case below.
    c.name = args.empty() ? "no arguments" : args[0] + (args.size() > 1 ? " " + args[1] : "");
    c.program = "sysparm";
    c.args = std::move(args);
    // Each case starts with one directory and one file, so other names, such as "missing", do not
    // exist.
    c.files = {{.path = "dir", .content = "", .mode = 0755, .is_directory = true},
               {.path = "file", .content = "x", .mode = 0644, .is_directory = false}};
    c.expected_stdout = std::move(output);
    c.expected_status = status;
    return c;
}

// A usage error prints nothing on standard output and exits with 1.
harness::ProgramCase usage(std::vector<std::string> args) {
    harness::ProgramCase c = param(std::move(args), "", 1);
    c.expected_stderr = "Usage: sysparm parameter_name [pathname]\n";
    return c;
}

TEST(Sysparm, SystemParameters) {
    // The last four cases show that the whole name must match: other letter case, an empty name
    // and a trailing blank are refused, and so is a path parameter given without a path.
    const harness::ProgramCase cases[] = {
        param({"_CS_PATH"}, ";/bin;/usr/bin\n"),
        param({"ARG_MAX"}, "5120\n"),
        param({"CHILD_MAX"}, "1024\n"),
        param({"CLK_TCK"}, "18\n"),
        param({"NGROUPS_MAX"}, "0\n"),
        param({"OPEN_MAX"}, "20\n"),
        param({"_POSIX_JOB_CONTROL"}, "-1\n"),
        param({"_POSIX_SAVED_IDS"}, "-1\n"),
        param({"_POSIX_VERSION"}, "198808\n"),
        param({"arg_max"}, "", 2),
        param({"PATH_MAX"}, "", 2),
        param({""}, "", 2),
        param({"ARG_MAX "}, "", 2),
    };
    harness::expect_cases(cases);
}

TEST(Sysparm, PathParameters) {
    // "file/below" fails because a plain file cannot contain an entry. The last three cases fail
    // on the name, even where the path is missing too, so they give 2. _CS_PATH is known only
    // without a path, and -1 for _POSIX_NO_TRUNC is a successful answer.
    const harness::ProgramCase cases[] = {
        param({"LINK_MAX", "dir"}, "1\n"),
        param({"MAX_CANON", "file"}, "255\n"),
        param({"MAX_INPUT", "."}, "255\n"),
        param({"NAME_MAX", "dir"}, "12\n"),
        param({"PATH_MAX", "dir"}, "64\n"),
        param({"PATH_MAX", "{DIR}/file"}, "64\n"),
        param({"PIPE_BUF", "file"}, "512\n"),
        param({"_POSIX_CHOWN_RESTRICTED", "dir"}, "1\n"),
        param({"_POSIX_NO_TRUNC", "dir"}, "-1\n"),
        param({"_POSIX_VDISABLE", "dir"}, "255\n"),
        param({"NAME_MAX", "missing"}, "", 3),
        param({"NAME_MAX", "file/below"}, "", 3),
        param({"ARG_MAX", "dir"}, "", 2),
        param({"_CS_PATH", "dir"}, "", 2),
        param({"unknown", "missing"}, "", 2),
    };
    harness::expect_cases(cases);
}

TEST(Sysparm, Usage) {
    // No argument and three arguments lie just outside the accepted one or two; the valid name
    // ARG_MAX does not help.
    const harness::ProgramCase cases[] = {usage({}), usage({"ARG_MAX", "dir", "extra"})};
    harness::expect_cases(cases);
}

} // namespace
