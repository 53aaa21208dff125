// What the tests of both decoders (unhuff and uncompress) share: inputs
// made at test time, the output of a command (gzip, compress), and the
// program-case record their case tables are made of.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/harness/program_case.h"

namespace decoder_test {

inline std::string random_bytes(size_t n, unsigned seed, unsigned alphabet = 256) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s) c = char(rng() % alphabet);
    return s;
}

// Text of words from a small list, in lines of varied length.
inline std::string prose(size_t n) {
    static const char *words[] = {"the ", "packed ", "table ", "codes ", "grow\n", "and ", "clear, ", "strings "};
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    return s;
}

// Whether a tool the round trips compare with (compress, gzip) is on PATH;
// a test that needs a missing one skips, saying "skipped: needs <tool>".
inline bool have_tool(const std::string &tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// What a shell command writes to its standard output.
inline std::string command_output(const std::string &command) {
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "<popen failed>";
    std::string out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

// Runs `program` on one file `name` holding `content`, expects success with
// nothing on standard error and returns the output; `also` gets the file's
// path before its scratch directory is removed.
inline std::string decode_file(const std::string &program, const std::string &name, const std::string &content,
                               const std::function<void(const std::string &path)> &also = {}) {
    harness::ProgramCase c;
    c.program = program;
    c.args = {name};
    c.files = {{name, content}};
    harness::RunResult r = harness::run_case(c);
    EXPECT_EQ(0, r.status) << r.stderr_text;
    EXPECT_EQ("", r.stderr_text);
    if (also) also(r.directory + "/" + name);
    harness::remove_directory(r.directory);
    return r.stdout_text;
}

inline harness::ProgramCase program_case(std::string program, std::string name, std::vector<std::string> args,
                                         std::vector<harness::FileSpec> files, std::optional<std::string> out,
                                         std::string err, int status) {
    harness::ProgramCase c;
    c.name = std::move(name);
    c.program = program;
    c.argv0 = std::move(program);
    c.args = std::move(args);
    c.files = std::move(files);
    c.expected_stdout = std::move(out);
    c.expected_stderr = std::move(err);
    c.expected_status = status;
    return c;
}

} // namespace decoder_test
