// The LZW decoding core without the program: headers, exact decoding for
// every width and mode, clears, long strings, resumption at any byte, and
// the corrupt streams it must refuse.
#include <gtest/gtest.h>

#include <string>

#include "uncompress/lzw_decoder.h"
#include "uncompress/tests/lzw_encoder.h"
#include "unhuff/tests/decoder_tests.h"

namespace {

using decoder_test::random_bytes;
using uncompress::LzwDecoder;
using Status = LzwDecoder::Status;
using uncompress_test::code_stream;
using uncompress_test::compress;

struct Decoded {
    std::string data;
    Status status;
};

// Decodes a whole stream, header included, handing the decoder at most
// `in_step` new input bytes and `out_step` output bytes per call.
Decoded decode(const std::string &stream, size_t in_step = 1 << 20, size_t out_step = 1 << 20) {
    const auto *bytes = reinterpret_cast<const uint8_t *>(stream.data());
    uncompress::StreamHeader header;
    EXPECT_EQ(uncompress::HeaderStatus::valid, uncompress::parse_header(bytes, stream.size(), header));
    LzwDecoder decoder(header);
    EXPECT_TRUE(decoder.allocate());
    Decoded result{{}, Status::need_input};
    std::string buffer(out_step, '\0');
    size_t at = uncompress::stream_header_size, given = at;
    for (;;) {
        bool ends = given == stream.size();
        auto r = decoder.decode(bytes + at, given - at, ends, reinterpret_cast<uint8_t *>(buffer.data()), out_step);
        at += r.consumed;
        result.data.append(buffer, 0, r.produced);
        result.status = r.status;
        if (r.status == Status::finished || r.status == Status::corrupt) return result;
        if (r.status == Status::need_input) {
            if (ends) return result;   // must not happen: the end finishes
            given = std::min(stream.size(), given + in_step);
        }
    }
}

TEST(StreamHeader, MagicAndWidth) {
    const struct {
        std::string bytes;
        uncompress::HeaderStatus status;
        int maxbits;
        bool block_mode;
    } cases[] = {
        {"\x1F\x9D", uncompress::HeaderStatus::not_compressed, 0, false},
        {"\x1F\x8B\x08", uncompress::HeaderStatus::not_compressed, 0, false},
        {"\x1F\x9D\x91", uncompress::HeaderStatus::too_many_bits, 17, true},
        {"\x1F\x9D\x1F", uncompress::HeaderStatus::too_many_bits, 31, false},
        {"\x1F\x9D\x90", uncompress::HeaderStatus::valid, 16, true},
        {"\x1F\x9D\x8F", uncompress::HeaderStatus::valid, 15, true},
        {"\x1F\x9D\x0C", uncompress::HeaderStatus::valid, 12, false},
        {"\x1F\x9D\xEE", uncompress::HeaderStatus::valid, 14, true},   // bits 5 and 6 are ignored
    };
    for (const auto &c : cases) {
        uncompress::StreamHeader header;
        auto status = uncompress::parse_header(reinterpret_cast<const uint8_t *>(c.bytes.data()), c.bytes.size(), header);
        EXPECT_EQ(c.status, status) << c.bytes.size();
        if (status != uncompress::HeaderStatus::not_compressed) {
            EXPECT_EQ(c.maxbits, header.maxbits);
            EXPECT_EQ(c.block_mode, header.block_mode);
        }
    }
}

TEST(LzwDecoder, RoundTripsEveryWidthAndMode) {
    const std::string inputs[] = {
        "", "x", std::string(100000, 'a'), random_bytes(60000, 1, 256), random_bytes(120000, 2, 6),
    };
    for (int maxbits = 9; maxbits <= 16; maxbits++)
        for (bool block_mode : {true, false})
            for (const std::string &data : inputs) {
                SCOPED_TRACE("maxbits " + std::to_string(maxbits) + (block_mode ? " block" : "") + ", " +
                             std::to_string(data.size()) + " bytes");
                std::string stream = compress(data, maxbits, block_mode);
                Decoded d = decode(stream);
                EXPECT_EQ(Status::finished, d.status);
                EXPECT_TRUE(d.data == data);
            }
}

TEST(LzwDecoder, ClearCodesAnywhereInAGroup) {
    std::string data = random_bytes(50000, 3, 5);
    for (size_t every : {1, 3, 7, 8, 100, 1000}) {
        Decoded d = decode(compress(data, 12, true, every));
        EXPECT_EQ(Status::finished, d.status) << every;
        EXPECT_TRUE(d.data == data) << "clear every " << every;
    }
}

TEST(LzwDecoder, ResumesAtAnyInputAndOutputByte) {
    std::string data = random_bytes(30000, 4, 4) + std::string(20000, 'q');
    std::string stream = compress(data, 13, true, 500);
    for (auto [in_step, out_step] : {std::pair<size_t, size_t>{1, 1}, {13, 7}, {1000, 1}, {1, 4096}}) {
        Decoded d = decode(stream, in_step, out_step);
        EXPECT_EQ(Status::finished, d.status);
        EXPECT_TRUE(d.data == data) << in_step << "/" << out_step;
    }
}

// A run of one byte makes every string one longer than the last: strings
// far beyond 2000 bytes, through the output and the pending buffer alike.
TEST(LzwDecoder, StringsLongerThanTheOutputSpace) {
    std::string data(3000000, 'z');
    for (int maxbits : {14, 16}) {
        std::string stream = compress(data, maxbits, false);
        EXPECT_TRUE(decode(stream).data == data) << maxbits;
        EXPECT_TRUE(decode(stream, 1 << 20, 100).data == data) << maxbits;
    }
}

// Without clears the table's first entries live on while megabytes of
// output pass: their copies leave the output window and their strings come
// from the prefix chain.
TEST(LzwDecoder, EntriesOlderThanTheWindow) {
    std::string data = random_bytes(3000000, 8, 5);
    for (int maxbits : {14, 16}) {
        std::string stream = compress(data, maxbits, false);
        Decoded d = decode(stream, 1 << 16, 1 << 17);
        EXPECT_EQ(Status::finished, d.status) << maxbits;
        EXPECT_TRUE(d.data == data) << maxbits;
    }
}

TEST(LzwDecoder, CorruptStreamsEndWithWhatWasDecoded) {
    const struct {
        const char *name;
        std::vector<unsigned> codes;
        std::string before;
    } cases[] = {
        {"first code above the single bytes", {300, 65}, ""},
        {"code above free_ent", {65, 66, 300}, "AB"},
        {"first code after a clear above the single bytes", {65, 256, 258}, "A"},
    };
    for (const auto &c : cases) {
        Decoded d = decode(code_stream(c.codes));
        EXPECT_EQ(Status::corrupt, d.status) << c.name;
        EXPECT_EQ(c.before, d.data) << c.name;
    }
    // With 4-bit codes declared the table is full from the start: the code
    // after the single bytes stands for an entry that is never defined.
    Decoded full = decode(code_stream({65, 257}, 4));
    EXPECT_EQ(Status::corrupt, full.status);
    EXPECT_EQ("A", full.data);
}

TEST(LzwDecoder, CodesThatAreValid) {
    const struct {
        const char *name;
        std::vector<unsigned> codes;
        bool block_mode;
        std::string expected;
    } cases[] = {
        {"code equal to free_ent repeats the string and its first byte", {65, 66, 258}, true, "ABBB"},
        {"entries pair each string with the next string's first byte", {65, 66, 257, 67}, true, "ABABC"},
        {"without block mode 256 is the first entry", {65, 66, 256, 256}, false, "ABABAB"},
        {"after a clear the table starts again", {65, 66, 257, 256, 67, 68, 257}, true, "ABABCDCD"},
        {"a clear as the first code clears the empty table", {256, 65, 66, 257}, true, "ABAB"},
        {"only the header", {}, true, ""},
    };
    for (const auto &c : cases) {
        Decoded d = decode(code_stream(c.codes, 12, c.block_mode));
        EXPECT_EQ(Status::finished, d.status) << c.name;
        EXPECT_EQ(c.expected, d.data) << c.name;
    }
}

} // namespace
