// The uncompress program: options, messages, exit statuses, input from a
// file or standard input, and the word-list mode.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/harness/program_case.h"
#include "uncompress/tests/lzw_encoder.h"
#include "unhuff/tests/decoder_tests.h"

namespace {

using namespace std::string_literals;
using harness::ProgramCase;

// Expected on standard error after the specific message in each option-error case, so changing the
// program's usage text affects those rows together.
const std::string usage = "Usage: uncompress [-dV] [file]\n";
// The -V cases expect this on standard error, ahead of any input error, so standard output carries
// decoded data only.
const std::string version = "uncompress version 2.3\n";

// `out` is optional because the truncated case passes std::nullopt where the other rows give exact
// text.
ProgramCase run(std::string name, std::vector<std::string> args, std::vector<harness::FileSpec> files,
                std::optional<std::string> out, std::string err, int status) {
    return decoder_test::program_case("uncompress", std::move(name), std::move(args), std::move(files),
                                      std::move(out), std::move(err), status);
}

// Takes the case by value, so a row can wrap the temporary from run() inside the table and change
// only its standard input.
ProgramCase with_stdin(ProgramCase c, std::string input) {
    c.stdin_text = std::move(input);
    return c;
}

TEST(Uncompress, Cases) {
    const std::string hello = uncompress_test::compress("hello, hello, hello\n", 12, true);
    // Each record starts with a count byte: 0 gives "abc", 2 keeps "ab" and adds "d", 3 keeps
    // "abd" and adds "e". The s suffix is needed because the first byte is zero and would end a
    // plain C string.
    const std::string words = uncompress_test::compress("\0abc\n\2d\n\3e\n"s, 12, true);
    const std::string text(20000, 't');
    // In the hand-written headers the low five bits of the third byte give the code width: 0x90 is
    // 16, 0x91 is 17, 0x9F is 31. Without block mode the first new entry is 256, so 65, 66, 256,
    // 256 yields A, B, AB, AB. Code 300 lies far beyond the entries that two codes can create, yet
    // the "AB" before it must still be written.
    const std::vector<ProgramCase> cases = {
        run("unknown option letter", {"-dx", "f.Z"}, {}, "", "Unknown option \"-x\"\n" + usage, 1),
        run("a second dash is an unknown letter", {"--"}, {}, "", "Unknown option \"--\"\n" + usage, 1),
        run("more than one file", {"a.Z", "b.Z"}, {}, "", "Too many file names\n" + usage, 1),
        run("file cannot be opened", {"none.Z"}, {}, "",
            "uncompress: input file \"none.Z\": no such file or directory\n", 1),
        run("wrong magic", {"f.Z"}, {{"f.Z", "\x1F\x8B\x08rest"}}, "", "uncompress: not in compressed format\n", 1),
        run("empty file", {"f.Z"}, {{"f.Z", ""}}, "", "uncompress: not in compressed format\n", 1),
        run("16-bit codes", {"f.Z"}, {{"f.Z", "\x1F\x9D\x90\x41\x00"s}}, "A", "", 0),
        run("17-bit codes", {"f.Z"}, {{"f.Z", "\x1F\x9D\x91\x41\x00"s}}, "",
            "uncompress: compressed with 17 bits, can only handle 16 bits\n", 1),
        run("31-bit codes", {"f.Z"}, {{"f.Z", "\x1F\x9D\x9F\x41\x00"s}}, "",
            "uncompress: compressed with 31 bits, can only handle 16 bits\n", 1),
        run("only the header", {"f.Z"}, {{"f.Z", "\x1F\x9D\x8C"}}, "", "", 0),
        run("a file", {"f.Z"}, {{"f.Z", hello}}, "hello, hello, hello\n", "", 0),
        with_stdin(run("standard input", {}, {}, "hello, hello, hello\n", "", 0), hello),
        with_stdin(run("a lone dash is an empty option argument", {"-"}, {}, "hello, hello, hello\n", "", 0), hello),
        run("v is accepted", {"-v", "f.Z"}, {{"f.Z", hello}}, "hello, hello, hello\n", "", 0),
        run("version line", {"-V", "f.Z"}, {{"f.Z", hello}}, "hello, hello, hello\n", version, 0),
        run("-dV: the version line precedes the error about the input", {"-dV", "f.Z"}, {{"f.Z", "plain"}}, "",
            version + "uncompress: not in compressed format\n", 1),
        run("word list", {"-d", "w.Z"}, {{"w.Z", words}}, "abc\nabd\nabde\n", "", 0),
        run("word list, options apart", {"-d", "-V", "w.Z"}, {{"w.Z", words}}, "abc\nabd\nabde\n", version, 0),
        run("code above free_ent", {"c.Z"}, {{"c.Z", uncompress_test::code_stream({65, 66, 300})}}, "AB",
            "uncompress: corrupt input\n", 1),
        run("truncated data is not an error", {"t.Z"},
            {{"t.Z", uncompress_test::compress(text, 12, true).substr(0, 40)}}, std::nullopt, "", 0),
        run("without block mode 256 is an entry", {"n.Z"},
            {{"n.Z", uncompress_test::code_stream({65, 66, 256, 256}, 12, false)}}, "ABABAB", "", 0),
    };
    harness::expect_cases(cases);
}


// Output that cannot be written is an error in both modes, not a success.
TEST(Uncompress, OutputThatCannotBeWritten) {
    // Found through PATH, so that argument 0 is the plain name.
    const std::string run = "cd " + harness::source_dir() + "/demo/data && PATH=" + harness::bin_dir() +
                            ":$PATH uncompress ";
    // The order of redirections matters: 2>&1 comes first, so messages reach the captured pipe
    // while only standard output goes to the full device. The echo adds the exit status as the
    // last line.
    EXPECT_EQ("uncompress: cannot write standard output: no space left on device\n1\n",
              decoder_test::command_output(run + "uncompress_example.Z 2>&1 >/dev/full; echo $?"));
    // Word-list mode expects the message without a system reason, unlike plain decoding above.
    EXPECT_EQ("uncompress: cannot write standard output\n1\n",
              decoder_test::command_output(run + "-d uncompress_words.Z 2>&1 >/dev/full; echo $?"));
}

} // namespace
