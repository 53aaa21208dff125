// A program that prints every record unchanged copies whole records from
// its input to its output in one write.  Each case runs such a program and
// its twin that prints $0, which goes record by record, and expects the
// same output, diagnostics and status from both, in both profiles, with
// the output on a pipe, in a file (where the copy reads 1 MB at a time) and
// on a full device.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/harness/program_case.h"

namespace {

struct Input {
    std::string name;
    std::vector<std::string> files;   // in1, in2, ... in the operands' order
    std::vector<std::string> operands;
};

// Records of random lengths from a fixed seed, made of letters, blanks,
// tabs, carriage returns, NULs and ';'.  Every `long_every`th record is one
// of the lengths around either profile's record limit.
std::string records(unsigned count, unsigned long_every, bool final_separator, unsigned seed) {
    static const char alphabet[] = {'a', 'b', ' ', '\t', '\r', '\0', ';', 'x'};
    static const std::size_t long_lengths[] = {2045, 2046, 2047, 2048, 2049, 4101,
                                               19997, 19998, 19999, 20000, 20001, 40005};
    std::mt19937 random(seed);
    std::string text;
    for (unsigned i = 0; i < count; ++i) {
        std::size_t length = long_every && i % long_every == long_every - 1
                                 ? long_lengths[(i / long_every) % std::size(long_lengths)]
                                 : random() % 130;
        for (std::size_t j = 0; j < length; ++j)
            text += alphabet[random() % std::size(alphabet)];
        if (i + 1 < count || final_separator)
            text += '\n';
    }
    return text;
}

// A record one byte too long to be read where it lies (2047 bytes in the
// small profile, 19999 in the standard one), placed so that every block of
// half that length around it holds a separator.  The first record, "a", is
// read before the copy starts, which then looks at the text after it.
std::string too_long_between_separators(std::size_t half) {
    return "a\n" + std::string(half, 'y') + "\n\n" + std::string(2 * half - 1, 'z') + "\n" +
           records(300, 0, true, 9);
}

std::vector<Input> inputs() {
    return {
        {"no input", {""}, {"in1"}},
        {"one record without its newline", {"abc"}, {"in1"}},
        {"short records over many buffers", {records(25000, 0, true, 1)}, {"in1"}},
        {"records around the length limits", {records(1300, 50, true, 2)}, {"in1"}},
        {"a record too long for the small profile among separators", {too_long_between_separators(1024)}, {"in1"}},
        {"a record too long for the standard profile among separators", {too_long_between_separators(10000)},
         {"in1"}},
        {"the last record without its newline", {records(3000, 0, false, 3)}, {"in1"}},
        {"empty records", {std::string(200000, '\n')}, {"in1"}},
        {"three files and assignments between them",
         {records(2000, 0, true, 4), records(0, 0, true, 5), records(1500, 0, false, 6)},
         {"in1", "FNR=7", "in2", "ORS=-", "in3"}},
        {"standard input", {records(4000, 0, true, 7)}, {}},
    };
}

// Each program against its twin, which prints $0 and so goes record by record.
const std::pair<const char *, const char *> programs[] = {
    {"{ print }", "{ print $0 }"},
    {"1", "{ print $0 }"},
    {"{ print } END { print NR, FNR, length($0), $1 }", "{ print $0 } END { print NR, FNR, length($0), $1 }"},
    {"BEGIN { printf \"first \" } { print }", "BEGIN { printf \"first \" } { print $0 }"},
    {"BEGIN { RS = \";\"; ORS = \";\" } { print } END { print NR }",
     "BEGIN { RS = \";\"; ORS = \";\" } { print $0 } END { print NR }"},
    {"BEGIN { getline; print \"read\", $0 } { print } END { print NR }",
     "BEGIN { getline; print \"read\", $0 } { print $0 } END { print NR }"},
    {"BEGIN { NR = 0.5 } { print } END { print NR }", "BEGIN { NR = 0.5 } { print $0 } END { print NR }"},
};

struct Outcome {
    int status;
    std::string output, diagnostics;
};

Outcome run(const char *tewl, const char *text, const Input &input, const std::string &stdout_file) {
    harness::ProgramCase c;
    c.name = text;
    c.program = tewl;
    c.args = {text};
    c.args.insert(c.args.end(), input.operands.begin(), input.operands.end());
    for (std::size_t i = 0; i < input.files.size(); ++i)
        c.files.push_back({"in" + std::to_string(i + 1), input.files[i]});
    if (input.operands.empty())
        c.stdin_text = input.files[0];
    c.stdout_file = stdout_file;
    harness::RunResult r = harness::run_case(c);
    Outcome outcome{r.status, r.stdout_text, r.stderr_text};
    if (stdout_file == "out")
        outcome.output = harness::read_file(r.directory + "/out");
    harness::remove_directory(r.directory);
    return outcome;
}

TEST(TewlRecordEcho, SameAsPrintingEachRecord) {
    for (const Input &input : inputs())
        for (const auto &[echoed, each] : programs)
            for (const char *tewl : {"tewl", "tewl-small"})
                for (const char *destination : {"", "out"}) {
                    SCOPED_TRACE(std::string(tewl) + " " + echoed + " on " + input.name + " to " +
                                 (*destination ? "a file" : "a pipe"));
                    Outcome copy = run(tewl, echoed, input, destination);
                    Outcome reference = run(tewl, each, input, destination);
                    EXPECT_EQ(copy.status, reference.status);
                    EXPECT_EQ(copy.diagnostics, reference.diagnostics);
                    EXPECT_TRUE(copy.output == reference.output)
                        << copy.output.size() << " bytes against " << reference.output.size();
                }
}

// A full device: the write fails at once, for the first record's output
// or for the records copied with it.
TEST(TewlRecordEcho, FullDevice) {
    Input input{"records", {records(20000, 0, true, 8)}, {"in1"}};
    for (const char *tewl : {"tewl", "tewl-small"}) {
        Outcome copy = run(tewl, "{ print }", input, "/dev/full");
        EXPECT_EQ(copy.status, 1) << tewl;
        EXPECT_NE(copy.diagnostics.find("error on print: no space left on device"), std::string::npos)
            << tewl << ": " << copy.diagnostics;
    }
}

} // namespace
