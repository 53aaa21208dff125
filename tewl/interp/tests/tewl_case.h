// Helpers for tewl's program-level case tables: a case is a program text,
// its operands, standard input and the expected output; every case runs
// under both profiles (tewl and tewl-small) unless it names one.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/program_case.h"

namespace tewl_test {

struct Case {
    std::string name;
    std::string program;                 // the program text (first operand)
    std::string expected_stdout;
    std::string stdin_text = "";
    std::vector<std::string> operands = {};   // after the program text
    std::string expected_stderr = "";
    int expected_status = 0;
    std::vector<harness::FileSpec> files = {};
    std::vector<harness::FileSpec> expected_files = {};
    std::vector<std::string> options = {};    // before the program text
    std::string only = "";                    // "tewl" or "tewl-small": one profile
    std::vector<std::string> env = {"SHELL=/bin/sh"};   // added to the harness's base environment
};

inline harness::ProgramCase to_program_case(const Case &c, const std::string &program) {
    harness::ProgramCase p;
    p.name = c.name + " [" + program + "]";
    p.program = program;
    p.args = c.options;
    if (!c.program.empty())
        p.args.push_back(c.program);
    p.args.insert(p.args.end(), c.operands.begin(), c.operands.end());
    p.stdin_text = c.stdin_text;
    p.files = c.files;
    p.expected_stdout = c.expected_stdout;
    p.expected_stderr = c.expected_stderr;
    p.expected_status = c.expected_status;
    p.expected_files = c.expected_files;
    p.env = c.env;
    return p;
}

template <std::size_t N>
void expect_cases(const Case (&cases)[N]) {
    for (const Case &c : cases)
        for (const char *program : {"tewl", "tewl-small"})
            if (c.only.empty() || c.only == program)
                harness::expect_case(to_program_case(c, program));
}

} // namespace tewl_test
