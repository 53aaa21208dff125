// unhuff: writes the decoded contents of packed files to standard output,
// one file after the other.  The exit status counts the files that failed.
#include <cstdint>
#include <cstdio>
#include <string>

#include "runtime/runtime.h"
#include "runtime/standard_options.h"
#include "unhuff/huffman_decoder.h"
#include "unhuff/packed_header.h"

namespace {

constexpr unsigned read_size = 32768;          // one read of a handle
constexpr size_t input_size = 2 * read_size;   // holds any header at once
constexpr size_t output_size = 65536;

uint8_t input[input_size];
uint8_t output[output_size];

// Reads until the buffer is full or the file ends; -1 on a read error.
long fill(int handle) {
    size_t filled = 0;
    while (filled < input_size) {
        unsigned want = unsigned(input_size - filled < read_size ? input_size - filled : read_size);
        int got = rt::read(handle, input + filled, want);
        if (got < 0) return -1;
        if (got == 0) break;
        filled += size_t(got);
    }
    return long(filled);
}

void report(const char *name, const char *message) {
    std::fflush(stdout);
    std::fprintf(stderr, "unhuff: %s: %s\n", name, message);
}

void report_system_error(const char *name) {
    std::fflush(stdout);
    rt::perror(("unhuff: " + std::string(name)).c_str());
}

// Decodes the code bits that follow the header; the end of the input
// before the end-of-data code, or a count that differs from the header's
// size, is reported and counts as a failure (what was decoded is written).
int decode_body(int handle, const char *name, const unhuff::PackedHeader &header, size_t at, long filled) {
    unhuff::HuffmanDecoder decoder(header);
    uint32_t count = 0;   // like the size field: the length modulo 2^32
    while (!decoder.finished()) {
        if (at == size_t(filled)) {
            filled = fill(handle);
            at = 0;
            if (filled < 0) {
                report_system_error(name);
                return 1;
            }
            if (filled == 0) break;
        }
        auto result = decoder.decode(input + at, size_t(filled) - at, output, output_size);
        at += result.consumed;
        count += uint32_t(result.produced);
        std::fwrite(output, 1, result.produced, stdout);
    }
    if (decoder.finished() && count == header.size)
        return 0;
    report(name, "data truncated");
    return 1;
}

// 1 when the file could not be read, is not a valid packed file or is truncated.
int unpack_handle(int handle, const char *name) {
    long filled = fill(handle);
    if (filled < 0) {
        report_system_error(name);
        return 1;
    }
    if (filled == 0) return 0;   // an empty file: nothing to write
    unhuff::PackedHeader header;
    size_t at = 0;
    unhuff::HeaderStatus status = unhuff::parse_header(input, size_t(filled), header, at);
    if (status != unhuff::HeaderStatus::valid) {
        report(name, unhuff::header_status_text(status));
        return 1;
    }
    return decode_body(handle, name, header, at, filled);
}

int unpack_file(const char *name) {
    int handle = rt::open(name, rt::OPEN_READ);
    if (handle < 0) {
        if (rt::is_directory(name))
            report(name, "is a directory");
        else
            report_system_error(name);
        return 1;
    }
    int failed = unpack_handle(handle, name);
    rt::close(handle);
    return failed;
}

} // namespace

int program_main(int argc, char **argv) {
    const std::string usage = "Usage: " + std::string(argv[0]) + " file ...\n";
    if (int status = rt::answer_standard_option(argc, argv, "unhuff", usage.c_str()); status >= 0) return status;
    if (argc < 2) {
        std::fputs(usage.c_str(), stderr);
        return 1;
    }
    int failed = 0;
    for (int i = 1; i < argc; i++) failed += unpack_file(argv[i]);
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "unhuff: cannot write standard output\n");
        failed++;
    }
    // The status holds 8 bits: many failures must not wrap round to 0.
    return failed > 255 ? 255 : failed;
}
