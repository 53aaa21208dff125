// The decoding core without the program: header checks, exact decoding of
// packed data of every shape, and resumption at any input or output byte.
#include <gtest/gtest.h>

#include <string>

#include "unhuff/huffman_decoder.h"
#include "unhuff/packed_header.h"
#include "unhuff/tests/decoder_tests.h"
#include "unhuff/tests/packer.h"

namespace {

using decoder_test::random_bytes;
using unhuff::HeaderStatus;
using namespace std::string_literals;

// A rejected header leaves data empty and finished false; a cut input keeps the bytes decoded
// before the cut.
struct Decoded {
    HeaderStatus status;
    std::string data;
    bool finished = false;
};

// Decodes `packed` feeding at most `in_step` input bytes and taking at
// most `out_step` output bytes per call.
Decoded decode(const std::string &packed, size_t in_step = 1 << 20, size_t out_step = 1 << 20) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(packed.data());
    unhuff::PackedHeader header;
    size_t at = 0;
    Decoded result{unhuff::parse_header(bytes, packed.size(), header, at), {}};
    if (result.status != HeaderStatus::valid) return result;
    unhuff::HuffmanDecoder decoder(header);
    std::string buffer(out_step, '\0');
    while (!decoder.finished()) {
        // Falls to 0 once the input is used up, yet the decoder may still hold whole codes in its
        // pending bits. Output can therefore follow without input, and only a call that neither
        // takes nor gives a byte ends the loop early.
        size_t available = std::min(in_step, packed.size() - at);
        auto r = decoder.decode(bytes + at, available, reinterpret_cast<uint8_t *>(buffer.data()), out_step);
        at += r.consumed;
        result.data.append(buffer, 0, r.produced);
        if (r.consumed == 0 && r.produced == 0) break;   // input used up
    }
    result.finished = decoder.finished();
    return result;
}

// Together with the end code these make 257 leaves, and the 256 characters just fill the header's
// table.
std::string all_bytes() {
    std::string s;
    for (int i = 0; i < 256; i++) s += char(i);
    return s;
}

TEST(PackedHeader, RejectsWhatIsNotAValidTree) {
    struct Case {
        const char *name;
        std::string bytes;
        HeaderStatus status;
    };
    const std::string magic = "\x1F\x1E";
    const std::string size0 = std::string(4, '\0');
    // The deepest count is stored two below its true value. Stored counts 0 and 0 give 2 internal
    // nodes at level 1, then 4 nodes less 2 leaves at level 2, so 2 are left over and the tree is
    // invalid. With a single level, a stored 0 becomes 2 leaves, which take both nodes. Counts 255
    // and 2 call for 1 + 257 = 258 characters, over the limit of 256.
    const Case cases[] = {
        {"three bytes", "\x1F\x1E\x00"s, HeaderStatus::not_packed},
        {"wrong magic", "\x1F\x9D" + size0 + "\x01\x00xy"s, HeaderStatus::not_packed},
        {"counts cut short", magic + size0 + "\x03\x01", HeaderStatus::tree_truncated},
        {"characters cut short", magic + size0 + "\x02\x01\x00"s + "a", HeaderStatus::tree_truncated},
        {"more characters than the table", magic + size0 + "\x02\xFF\x02" + std::string(258, 'a'),
         HeaderStatus::tree_invalid},
        {"no levels", magic + size0 + "\x00"s + "a", HeaderStatus::tree_invalid},
        {"more leaves than nodes", magic + size0 + "\x02\x03\x00"s + "abcd", HeaderStatus::tree_invalid},
        {"internal nodes left at the deepest level", magic + size0 + "\x02\x00\x00"s + "a",
         HeaderStatus::tree_invalid},
        {"deepest count 0 is two leaves", magic + size0 + "\x01\x00"s + "a", HeaderStatus::valid},
    };
    for (const Case &c : cases) {
        unhuff::PackedHeader header;
        size_t length = 0;
        EXPECT_EQ(c.status, unhuff::parse_header(reinterpret_cast<const uint8_t *>(c.bytes.data()),
                                                 c.bytes.size(), header, length))
            << c.name;
    }
}

TEST(HuffmanDecoder, DecodesEveryShapeOfTree) {
    // 255 symbols give lengths 1 to 255, the greatest depth a one-byte maxlev can declare. Codes
    // over 11 bits go beyond the look-up table and need the walk.
    std::string chain;
    for (int i = 0; i < 255; i++) chain += char(i);
    const struct {
        const char *name;
        std::string data;
        unhuff_test::CodeLengths lengths;
    } cases[] = {
        {"empty", "", unhuff_test::huffman_lengths("")},
        {"one byte", "x", unhuff_test::huffman_lengths("x")},
        {"one symbol repeated", std::string(5000, 'a'), unhuff_test::huffman_lengths("a")},
        {"all 256 bytes", all_bytes() + all_bytes(), unhuff_test::huffman_lengths(all_bytes())},
        {"skewed text", random_bytes(20000, 1, 3) + random_bytes(300, 2), {}},
        {"deepest tree, 255 levels", chain + chain, unhuff_test::chain_lengths(chain)},
    };
    for (const auto &c : cases) {
        // The end symbol has a nonzero length in every supplied set, so 0 marks a case without
        // one, the skewed text, whose lengths are made from its data.
        unhuff_test::CodeLengths lengths = c.lengths[256] ? c.lengths : unhuff_test::huffman_lengths(c.data);
        std::string packed = unhuff_test::pack_with_lengths(c.data, lengths);
        Decoded whole = decode(packed);
        EXPECT_EQ(HeaderStatus::valid, whole.status) << c.name;
        EXPECT_TRUE(whole.finished) << c.name;
        EXPECT_EQ(c.data, whole.data) << c.name;
        // Taking 3 bytes per call also fills the output while bits are still pending, so both
        // kinds of resumption occur.
        Decoded trickled = decode(packed, 1, 3);
        EXPECT_TRUE(trickled.finished) << c.name;
        EXPECT_EQ(c.data, trickled.data) << c.name << " (one input byte at a time)";
    }
}

TEST(HuffmanDecoder, StopsWhereTheInputEnds) {
    std::string data = random_bytes(4000, 7, 40);
    std::string packed = unhuff_test::pack(data);
    // The end code is packed last and its final bit lies in the last byte, so even a cut of 1
    // keeps the decoder from finishing.
    for (size_t cut : {size_t(1), size_t(100), packed.size() / 2}) {
        Decoded d = decode(packed.substr(0, packed.size() - cut));
        EXPECT_EQ(HeaderStatus::valid, d.status);
        EXPECT_FALSE(d.finished) << "cut " << cut;
        // How many whole codes remain depends on the cut, so the comparison covers as many bytes
        // as were decoded.
        EXPECT_EQ(data.substr(0, d.data.size()), d.data) << "cut " << cut;
    }
}

} // namespace
