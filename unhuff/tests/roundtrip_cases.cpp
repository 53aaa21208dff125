// Packed files written by the test packer decode to the original both with
// unhuff and with gzip -dc, which reads the same format.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/harness/program_case.h"
#include "unhuff/tests/packer.h"

namespace {

std::string gzip_decode(const std::string &path) {
    std::string command = "gzip -dc < '" + path + "' 2>&1";
    std::FILE *pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "<popen failed>";
    std::string out;
    char buffer[65536];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    ::pclose(pipe);
    return out;
}

std::string random_text(size_t n, unsigned seed, unsigned alphabet) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char &c : s) c = char(rng() % alphabet);
    return s;
}

std::string prose(size_t n) {
    static const char *words[] = {"the ", "packed ", "file ", "holds ", "a ", "tree\n", "of ", "codes, "};
    std::mt19937 rng(5);
    std::string s;
    while (s.size() < n) s += words[rng() % 8];
    return s;
}

struct Input {
    const char *name;
    std::string data;
    unhuff_test::CodeLengths lengths{};   // none: Huffman lengths of the data
    bool gzip_reads_it = true;            // gzip takes codes of at most 25 bits
};

std::vector<Input> inputs() {
    std::string all;
    for (int i = 0; i < 256; i++) all += char(i);
    std::string deep25 = all.substr(65, 25), deep255 = all.substr(0, 255);
    return {
        {"empty", ""},
        {"one byte", "Q"},
        {"a long run of one byte", std::string(300000, 'z')},
        {"all 256 byte values", all + random_text(50000, 3, 256)},
        {"random bytes", random_text(100000, 4, 256)},
        {"text", prose(200000)},
        {"a few megabytes", prose(3 << 20)},
        {"25-bit codes", deep25 + deep25, unhuff_test::chain_lengths(deep25)},
        {"255-bit codes", deep255 + deep255 + deep255, unhuff_test::chain_lengths(deep255), false},
    };
}

TEST(UnhuffRoundTrip, UnhuffAndGzipGiveTheOriginal) {
    for (const Input &in : inputs()) {
        SCOPED_TRACE(in.name);
        unhuff_test::CodeLengths lengths = in.lengths[256] ? in.lengths : unhuff_test::huffman_lengths(in.data);
        std::string packed = unhuff_test::pack_with_lengths(in.data, lengths);
        harness::ProgramCase c;
        c.program = "unhuff";
        c.args = {"in.z"};
        c.files = {{"in.z", packed}};
        harness::RunResult r = harness::run_case(c);
        EXPECT_EQ(0, r.status) << r.stderr_text;
        EXPECT_EQ("", r.stderr_text);
        EXPECT_TRUE(r.stdout_text == in.data) << "unhuff output differs, " << r.stdout_text.size() << " bytes";
        if (in.gzip_reads_it) {
            EXPECT_TRUE(gzip_decode(r.directory + "/in.z") == in.data) << "gzip -dc output differs";
        }
        harness::remove_directory(r.directory);
    }
}

} // namespace
