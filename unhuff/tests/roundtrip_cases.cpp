// Packed files written by the test packer decode to the original both with
// unhuff and with gzip -dc, which reads the same format.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/program_case.h"
#include "unhuff/tests/decoder_tests.h"
#include "unhuff/tests/packer.h"

namespace {

// One file to pack: the test packs `data`, decodes it and compares the results with `data`. Only
// the cases with hand-made trees set the last two fields.
struct Input {
    const char *name;
    std::string data;
    unhuff_test::CodeLengths lengths{};   // none: Huffman lengths of the data
    bool gzip_reads_it = true;            // gzip takes codes of at most 25 bits
};

std::vector<Input> inputs() {
    std::string all;
    for (int i = 0; i < 256; i++) all += char(i);
    // A chain over n bytes and the end code has n + 1 leaves, so its longest code is n bits. 25
    // bytes just reach gzip's limit, and 255 is the largest level count that the header's single
    // byte can hold.
    std::string deep25 = all.substr(65, 25), deep255 = all.substr(0, 255);
    return {
        {"empty", ""},
        {"one byte", "Q"},
        {"a long run of one byte", std::string(300000, 'z')},
        {"all 256 byte values", all + decoder_test::random_bytes(50000, 3)},
        {"random bytes", decoder_test::random_bytes(100000, 4)},
        {"text", decoder_test::prose(200000)},
        {"a few megabytes", decoder_test::prose(3 << 20)},
        {"25-bit codes", deep25 + deep25, unhuff_test::chain_lengths(deep25)},
        {"255-bit codes", deep255 + deep255 + deep255, unhuff_test::chain_lengths(deep255), false},
    };
}

TEST(UnhuffRoundTrip, UnhuffAndGzipGiveTheOriginal) {
    if (!decoder_test::have_tool("gzip")) GTEST_SKIP() << "skipped: needs gzip";
    for (const Input &in : inputs()) {
        SCOPED_TRACE(in.name);
        // Entry 256 is the end code, which even an empty file needs, so a 0 there means that the
        // case brought no lengths.
        unhuff_test::CodeLengths lengths = in.lengths[256] ? in.lengths : unhuff_test::huffman_lengths(in.data);
        std::string packed = unhuff_test::pack_with_lengths(in.data, lengths);
        // Starts as the original so that the comparison below holds for inputs that gzip is not
        // given.
        std::string gzip_output = in.data;
        std::string output = decoder_test::decode_file("unhuff", "in.z", packed, [&](const std::string &path) {
            if (in.gzip_reads_it) gzip_output = decoder_test::command_output("gzip -dc < '" + path + "' 2>&1");
        });
        EXPECT_TRUE(output == in.data) << "unhuff output differs, " << output.size() << " bytes";
        EXPECT_TRUE(gzip_output == in.data) << "gzip -dc output differs";
    }
}

} // namespace
