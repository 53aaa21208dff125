// --help and --version on every program, and the reason given for a
// directory named as an input file.
#include "tests/harness/program_case.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// `text` is compared after substitution, so an entry may contain {BIN}.
struct Usage {
    const char *program;
    const char *text;   // what --help writes
};

// Every program of build/bin but test and its alias [.
const Usage usages[] = {
    {"tewl", "Usage: tewl [-f programfile] [-Fc] [program] [var=value ...] [file ...]\n"},
    {"tewl-small", "Usage: tewl [-f programfile] [-Fc] [program] [var=value ...] [file ...]\n"},
    {"mail", "Usage:\tmail [-deHinN] [-f [filename]] [-u user]\n"
             " OR\tmail [-dFinU] [-h number] [-r address] [-s subject] user ...\n"},
    {"unhuff", "Usage: {BIN}/unhuff file ...\n"},
    {"uncompress", "Usage: uncompress [-dV] [file]\n"},
    {"sysparm", "Usage: sysparm parameter_name [pathname]\n"},
    {"pathlint", "Usage: pathlint [-dmps] file_name\n"},
    {"resym", "Usage: resym file.exe [file.map]\n"},
};

// Builds a case that expects `output`, an empty standard error and status 0, the last two being
// ProgramCase's defaults. Tests below take the result and override the fields that differ.
harness::ProgramCase answer(const char *program, const char *argument, std::string output) {
    harness::ProgramCase c;
    c.name = std::string(program) + " " + argument;
    c.program = program;
    c.args = {argument};
    // mail must not start reading or sending whatever its environment holds.
    c.env = {"MAILRC=/dev/null", "LOGNAME=nobody"};
    c.expected_stdout = std::move(output);
    return c;
}

TEST(StandardOptions, HelpAndVersionOnEveryProgram) {
    std::vector<harness::ProgramCase> cases;
    for (const Usage &u : usages) {
        cases.push_back(answer(u.program, "--help", u.text));
        // SUITE_VERSION has to be a string literal, because it is joined to its neighbours at
        // compile time. The name comes from the table, so tewl-small must give its own name here
        // although its usage text says tewl.
        cases.push_back(answer(u.program, "--version", std::string(u.program) + " (dosix) " SUITE_VERSION "\n"));
    }
    harness::expect_cases(cases);
}

// For tewl the option follows the program text and must arrive as ARGV[1]; for pathlint it follows
// "--" and must be taken as a file name. The third case does put the option first, but writes to
// /dev/full, where writes fail for lack of space, so status 1 is expected instead of success.
TEST(StandardOptions, AnswerOnlyAsTheFirstArgument) {
    harness::ProgramCase tewl = answer("tewl", "--help", "--help\n");
    tewl.args = {"BEGIN { print ARGV[1] }", "--help"};
    harness::ProgramCase pathlint = answer("pathlint", "--help", "");
    pathlint.args = {"--", "--help"};
    harness::ProgramCase full = answer("sysparm", "--version", "");
    full.stdout_file = "/dev/full";
    full.expected_status = 1;
    const harness::ProgramCase cases[] = {tewl, pathlint, full};
    harness::expect_cases(cases);
}

// test keeps the one-argument rule: a non-empty string is true.
TEST(StandardOptions, TestTakesThemAsStrings) {
    // The first three cases leave a single non-empty argument to evaluate, since [ drops its
    // closing "]", and so expect status 0. The last compares two different strings, which is false
    // and gives 1.
    harness::ProgramCase help = answer("test", "--help", "");
    harness::ProgramCase version = answer("test", "--version", "");
    harness::ProgramCase bracket = answer("[", "--help", "");
    bracket.args = {"--help", "]"};
    bracket.argv0 = "[";
    harness::ProgramCase compared = answer("test", "--help", "");
    compared.args = {"--help", "=", "--version"};
    compared.expected_status = 1;
    const harness::ProgramCase cases[] = {help, version, bracket, compared};
    harness::expect_cases(cases);
}

// {DIR} becomes the scratch directory, which surely exists. "missing" is never created there, and
// the two expected messages show that unhuff must go on to the next operand after refusing a
// directory.
TEST(StandardOptions, DirectoryAsInputFile) {
    harness::ProgramCase uncompress = answer("uncompress", "{DIR}", "");
    uncompress.expected_stderr = "{BIN}/uncompress: input file \"{DIR}\": is a directory\n";
    uncompress.expected_status = 1;
    harness::ProgramCase unhuff = answer("unhuff", "{DIR}", "");
    unhuff.args.push_back("missing");
    unhuff.expected_stderr = "unhuff: {DIR}: is a directory\nunhuff: missing: no such file or directory\n";
    unhuff.expected_status = 2;
    const harness::ProgramCase cases[] = {uncompress, unhuff};
    harness::expect_cases(cases);
}

} // namespace
