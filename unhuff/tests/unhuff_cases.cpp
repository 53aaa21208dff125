// The unhuff program: its messages, exit statuses and output order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/program_case.h"
#include "unhuff/tests/decoder_tests.h"
#include "unhuff/tests/packer.h"

namespace {

using namespace std::string_literals;
using harness::ProgramCase;

// A std::string, so that the cases can append header bytes with +. Those literals need the s
// suffix too: as plain C strings they would end at their first zero byte.
const std::string magic = "\x1F\x1E"s;

// The packed file of `data` with its size field replaced.
std::string with_size(std::string packed, uint32_t size) {
    // The size is in bytes 2 to 5, highest byte first: 9 becomes 0, 0, 0, 9.
    for (int i = 0; i < 4; i++) packed[size_t(2 + i)] = char(size >> (24 - 8 * i));
    return packed;
}

// Header and tree of `data`'s packed file, without any code bits.
std::string header_only(const std::string &data) {
    std::string packed = unhuff_test::pack(data);
    // Byte 6 is the number of levels, followed by one leaf count per level. The casts keep counts
    // above 127 from turning negative where char is signed.
    size_t maxlev = uint8_t(packed[6]);
    // The deepest level's count is stored 2 too low and the end code has no character byte, so the
    // characters number the sum plus 1. With one distinct byte, the single level has two leaves,
    // stored as 0, and one character follows.
    size_t characters = 1;
    for (size_t i = 0; i < maxlev; i++) characters += uint8_t(packed[7 + i]);
    return packed.substr(0, 7 + maxlev + characters);
}

// Passing std::nullopt as `out` sets no expected output, for cases where the amount written before
// an error is not fixed.
ProgramCase run(std::string name, std::vector<std::string> args, std::vector<harness::FileSpec> files,
                std::optional<std::string> out, std::string err, int status) {
    return decoder_test::program_case("unhuff", std::move(name), std::move(args), std::move(files), std::move(out),
                                      std::move(err), status);
}

TEST(Unhuff, Cases) {
    const std::string hello = unhuff_test::pack("hello\n");
    const std::string world = unhuff_test::pack("world\n");
    const std::string long_name = std::string(100, 'n') + ".z";
    // The broken trees fail in different ways. Counts 3, 0 put three leaves on level 1, which has
    // two nodes. Counts 0, 0 mean two leaves among the four nodes of level 2, leaving two inner
    // nodes with nothing below. In the case with cut code bits, x takes one bit and the header and
    // tree 11 bytes, so the 49 bytes left hold 392 of the 1000 x's.
    const std::vector<ProgramCase> cases = {
        run("no file", {}, {}, "", "Usage: unhuff file ...\n", 1),
        run("missing file", {"none.z"}, {}, "", "unhuff: none.z: no such file or directory\n", 1),
        run("names longer than 80 bytes are reported whole", {long_name}, {}, "",
            "unhuff: " + long_name + ": no such file or directory\n", 1),
        run("empty file", {"e.z"}, {{"e.z", ""}}, "", "", 0),
        run("three bytes", {"t.z"}, {{"t.z", "\x1F\x1E\x00"s}}, "", "unhuff: t.z: not a packed file\n", 1),
        run("wrong magic", {"w.z"}, {{"w.z", "\x1F\x9D" + hello.substr(2)}}, "",
            "unhuff: w.z: not a packed file\n", 1),
        run("level counts cut short", {"c.z"}, {{"c.z", magic + "\0\0\0\1\5\1\1"s}}, "",
            "unhuff: c.z: decoding tree truncated\n", 1),
        run("characters cut short", {"c.z"}, {{"c.z", hello.substr(0, 10)}}, "",
            "unhuff: c.z: decoding tree truncated\n", 1),
        run("more characters than the table holds", {"m.z"},
            {{"m.z", magic + "\0\0\0\1\2\xFF\x02"s + std::string(300, 'a')}}, "",
            "unhuff: m.z: invalid decoding tree\n", 1),
        run("more leaves than nodes", {"m.z"}, {{"m.z", magic + "\0\0\0\1\2\3\0abcd\xFF"s}}, "",
            "unhuff: m.z: invalid decoding tree\n", 1),
        run("internal nodes below the deepest level", {"i.z"}, {{"i.z", magic + "\0\0\0\1\2\0\0a\xFF"s}}, "",
            "unhuff: i.z: invalid decoding tree\n", 1),
        run("header and tree but no code bits", {"h.z"}, {{"h.z", header_only("hello\n")}}, "",
            "unhuff: h.z: data truncated\n",1),
        run("size 0 and only the end code", {"z.z"}, {{"z.z", unhuff_test::pack("")}}, "", "", 0),
        run("size larger than the data", {"s.z"}, {{"s.z", with_size(hello, 9)}}, "hello\n",
            "unhuff: s.z: data truncated\n",1),
        run("code bits cut short", {"b.z"}, {{"b.z", unhuff_test::pack(std::string(1000, 'x') + "y").substr(0, 60)}},
            std::nullopt, "unhuff: b.z: data truncated\n",1),
        run("a truncated file counts as failed, the next is still written", {"s.z", "b.z", "h.z"},
            {{"s.z", with_size(hello, 9)}, {"b.z", world}, {"h.z", header_only("hello\n")}}, "hello\nworld\n",
            "unhuff: s.z: data truncated\nunhuff: h.z: data truncated\n", 2),
        run("two files named twice, in order", {"a.z", "b.z", "a.z", "b.z"}, {{"a.z", hello}, {"b.z", world}},
            "hello\nworld\nhello\nworld\n", "", 0),
        run("failures are counted and the rest is still written", {"none", "a.z", "t.z", "b.z"},
            {{"a.z", hello}, {"b.z", world}, {"t.z", "xyz"}}, "hello\nworld\n",
            "unhuff: none: no such file or directory\nunhuff: t.z: not a packed file\n", 2),
    };
    harness::expect_cases(cases);
}

// Counting on past 255 must not wrap the status round to success.
TEST(Unhuff, ManyFailuresStayAFailure) {
    // 256 is the smallest count whose low eight bits, all that an exit status keeps, are 0. The
    // expected status is therefore the largest one, 255.
    std::vector<std::string> names;
    for (int i = 0; i < 256; i++) names.push_back("missing" + std::to_string(i));
    ProgramCase c = run("256 missing files", names, {}, "", "", 255);
    // Cleared afterwards because run() takes the error text as a plain string; the 256 messages
    // are not spelled out.
    c.expected_stderr = std::nullopt;
    harness::expect_case(c);
}


// A pipe hands the data over in pieces of any size.
TEST(Unhuff, ReadsAPipe) {
    std::string data = decoder_test::prose(1 << 20);
    // The pipe is named as a file because unhuff without arguments only prints its usage.
    ProgramCase c = run("a pipe", {"/dev/stdin"}, {}, data, "", 0);
    c.stdin_text = unhuff_test::pack(data);
    harness::expect_case(c);
}

// Output that cannot be written counts as a failure.
TEST(Unhuff, OutputThatCannotBeWritten) {
    // The order of the redirections matters: 2>&1 first sends the messages to the captured output,
    // then only the decoded data goes to /dev/full, where every write fails for lack of space. The
    // echo adds the exit status as the second line.
    EXPECT_EQ("unhuff: cannot write standard output\n1\n",
              decoder_test::command_output("cd " + harness::source_dir() + "/demo/data && " + harness::bin_dir() +
                                           "/unhuff unhuff_example.z 2>&1 >/dev/full; echo $?"));
}

} // namespace
