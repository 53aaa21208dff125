// Files written by a real LZW compressor (ncompress's compress) decode to
// the original, byte for byte, for every width and both modes wherever the
// compressor's own decoder reads its output back.  Streams from the tests'
// own compressor are checked against gzip -dc as an independent decoder,
// which covers the mode without block clears that compress -C does not
// write readably.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/harness/program_case.h"
#include "uncompress/tests/lzw_encoder.h"
#include "unhuff/tests/decoder_tests.h"

namespace {

void write_file(const std::string &path, const std::string &data) { std::ofstream(path, std::ios::binary) << data; }

std::string uncompress_program(const std::string &stream) { return decoder_test::decode_file("uncompress", "in.Z", stream); }

struct Input {
    const char *name;
    std::string data;
};

std::vector<Input> inputs(size_t size) {
    return {{"empty", ""},
            {"one byte", "A"},
            {"a long run of one byte", std::string(size, 'r')},
            {"random bytes", decoder_test::random_bytes(size / 2, 1)},
            {"text", decoder_test::prose(size)}};
}

TEST(UncompressRoundTrip, FilesOfTheRealCompressor) {
    if (!decoder_test::have_tool("compress")) GTEST_SKIP() << "skipped: needs compress (ncompress)";
    harness::ProgramCase scratch;   // only for a scratch directory
    scratch.program = "uncompress";
    harness::RunResult dir = harness::run_case(scratch);
    std::vector<Input> all = inputs(300000);
    all.push_back({"a few megabytes", decoder_test::prose(3 << 20)});
    int compared = 0;
    for (const Input &in : all) {
        std::string source = dir.directory + "/in", packed = dir.directory + "/in.Z";
        write_file(source, in.data);
        for (int bits = 9; bits <= 16; bits++)
            for (const char *mode : {"", "-C "}) {
                bool large = in.data.size() > 1000000;
                if (large && (*mode || bits % 2)) continue;   // the large input: block mode, three widths
                SCOPED_TRACE(std::string(in.name) + ", compress " + mode + "-b " + std::to_string(bits));
                std::string stream = decoder_test::command_output("compress " + std::string(mode) + "-b " + std::to_string(bits) +
                                                  " -c < '" + source + "'");
                write_file(packed, stream);
                bool readable = decoder_test::command_output("compress -dc < '" + packed + "' 2>/dev/null") == in.data;
                // Its block-mode files of 10 bits and more must read back;
                // the rest only where they do.
                if (!*mode && bits >= 10) {
                    EXPECT_TRUE(readable) << "compress cannot read its own file";
                }
                if (!readable) continue;
                compared++;
                EXPECT_TRUE(uncompress_program(stream) == in.data) << "output differs";
            }
    }
    EXPECT_GE(compared, 30);
    harness::remove_directory(dir.directory);
}

TEST(UncompressRoundTrip, StreamsThatGzipAlsoReads) {
    if (!decoder_test::have_tool("gzip")) GTEST_SKIP() << "skipped: needs gzip";
    harness::ProgramCase scratch;
    scratch.program = "uncompress";
    harness::RunResult dir = harness::run_case(scratch);
    std::string packed = dir.directory + "/in.Z";
    for (const Input &in : inputs(60000))
        for (int bits = 9; bits <= 16; bits++)
            for (bool block_mode : {false, true}) {
                SCOPED_TRACE(std::string(in.name) + ", " + std::to_string(bits) + " bits" + (block_mode ? ", clears" : ""));
                std::string stream = uncompress_test::compress(in.data, bits, block_mode, block_mode ? 2000 : 0);
                write_file(packed, stream);
                EXPECT_TRUE(decoder_test::command_output("gzip -dc < '" + packed + "' 2>&1") == in.data) << "gzip -dc differs";
                EXPECT_TRUE(uncompress_program(stream) == in.data) << "uncompress differs";
            }
    harness::remove_directory(dir.directory);
}

} // namespace
