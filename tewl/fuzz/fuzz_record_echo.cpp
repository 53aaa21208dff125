// Generated inputs for a program that prints every record unchanged, which
// copies whole records from its input to its output in one write: its
// output, diagnostics and status must be those of its twin printing $0,
// which goes record by record, in both profiles, on a pipe and in a file.
// The inputs mix short records, records around both profiles' length
// limits, NULs and carriage returns, and reach past the 64 KB a read takes.
// The input bytes steer the generator; a difference or a sanitizer report
// aborts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/harness/program_case.h"

namespace {

struct choices {
    const uint8_t *at, *end;
    unsigned pick(unsigned n) { return at < end ? *at++ % n : 0; }
    bool done() const { return at >= end; }
};

const std::size_t long_lengths[] = {2045, 2046, 2047, 2048, 2049, 19997, 19998, 19999, 20000, 20001, 40003};
constexpr std::size_t most_input = 1 << 18;

// Records until the choices run out: a short one, one of the long lengths,
// or the records so far again, several times (an input of many buffers).
std::string records(choices &c, char separator) {
    static const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\0', ';', '\n'};
    std::string text;
    while (!c.done() && text.size() < most_input) {
        unsigned kind = c.pick(16);
        if (kind == 15 && !text.empty()) {
            while (text.size() < most_input / 2 && c.pick(4))
                text += std::string(text);
            continue;
        }
        std::size_t length = kind == 14 ? long_lengths[c.pick(std::size(long_lengths))] : c.pick(90);
        char fill = alphabet[c.pick(std::size(alphabet))];
        for (std::size_t i = 0; i < length; ++i)
            text += i % 7 == 3 ? alphabet[(i + length) % std::size(alphabet)] : fill;
        if (c.pick(8))
            text += separator;
    }
    return text;
}

// A program and its twin, which prints $0.
const char *const programs[][2] = {
    {"{ print }", "{ print $0 }"},
    {"{ print } END { print NR, FNR, length($0) }", "{ print $0 } END { print NR, FNR, length($0) }"},
    {"BEGIN { RS = \";\"; ORS = \";\" } { print } END { print NR }",
     "BEGIN { RS = \";\"; ORS = \";\" } { print $0 } END { print NR }"},
    {"BEGIN { getline } { print } END { print NR }", "BEGIN { getline } { print $0 } END { print NR }"},
    {"1", "{ print $0 }"},
};

struct generated {
    unsigned program;
    bool to_file, two_files;
    std::string first, second;
};

generated generate(choices &c) {
    generated g;
    g.program = c.pick(std::size(programs));
    g.to_file = c.pick(2);
    g.two_files = c.pick(3) == 0;
    char separator = g.program == 2 ? ';' : '\n';
    g.first = records(c, separator);
    if (g.two_files)
        g.second = g.first.substr(0, g.first.size() / 3);
    return g;
}

harness::RunResult run(const char *tewl, const char *program, const generated &g) {
    harness::ProgramCase p;
    p.program = tewl;
    p.args = {program, "in1"};
    p.files = {{"in1", g.first}};
    if (g.two_files) {
        p.args.insert(p.args.end(), {"ORS=-", "in2"});
        p.files.push_back({"in2", g.second});
    }
    if (g.to_file)
        p.stdout_file = "out";
    harness::RunResult result = harness::run_case(p);
    if (g.to_file)
        result.stdout_text = harness::read_file(result.directory + "/out");
    harness::remove_directory(result.directory);
    return result;
}

bool sanitizer_report(const harness::RunResult &r) {
    return r.stderr_text.find("Sanitizer") != std::string::npos ||
           r.stderr_text.find("runtime error:") != std::string::npos;
}

[[noreturn]] void report(const char *what, const char *tewl, const generated &g, const harness::RunResult &copy,
                         const harness::RunResult &each) {
    std::fprintf(stderr, "%s: %s %s, %zu bytes%s, to %s\n--- echoed (status %d, %zu bytes):\n%s\n--- each (status %d, %zu bytes):\n%s\n",
                 what, tewl, programs[g.program][0], g.first.size(), g.two_files ? " and a second file" : "",
                 g.to_file ? "a file" : "a pipe", copy.status, copy.stdout_text.size(), copy.stderr_text.c_str(),
                 each.status, each.stdout_text.size(), each.stderr_text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    choices c{data, data + size};
    generated g = generate(c);
    for (const char *tewl : {"tewl", "tewl-small"}) {
        harness::RunResult copy = run(tewl, programs[g.program][0], g);
        harness::RunResult each = run(tewl, programs[g.program][1], g);
        if (sanitizer_report(copy) || sanitizer_report(each) || copy.timed_out || each.timed_out)
            report("a sanitizer report or a hang", tewl, g, copy, each);
        if (copy.stdout_text != each.stdout_text || copy.stderr_text != each.stderr_text || copy.status != each.status)
            report("the echoed records differ", tewl, g, copy, each);
    }
    return 0;
}
