// uncompress: restores an LZW-compressed stream, from the named file or
// standard input, to standard output; -d expands a front-coded word list
// carried in the compressed data.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/runtime.h"
#include "runtime/standard_options.h"
#include "uncompress/lzw_decoder.h"
#include "uncompress/word_list.h"

namespace {

const char usage[] = "Usage: uncompress [-dV] [file]\n";
const char version_line[] = "uncompress version 2.3\n";

constexpr unsigned handle_piece = 32768;   // one read or write of a handle
// Must stay well above one code group, at most 16 bytes: the decoder leaves less than a whole
// group unconsumed, so a refill has room. With a full buffer read_some would be asked for 0 bytes
// and return 0, which the loop takes as the end of input.
constexpr size_t input_size = 2 * handle_piece;
constexpr size_t output_size = 4 * handle_piece;

uint8_t input[input_size];
uint8_t output[output_size];

struct Options {
    bool word_list = false;
    bool version = false;
    const char *file = nullptr;   // null: standard input
};

// Options end at the first argument without a leading dash, so in "file -d" the -d counts as a
// second file name and is refused. Letters may share one dash, and a lone "-" is skipped as an
// option without letters.
bool parse_options(int argc, char **argv, Options &options) {
    int i = 1;
    for (; i < argc && argv[i][0] == '-'; i++) {
        for (const char *letter = argv[i] + 1; *letter; letter++) {
            switch (*letter) {
            case 'd': options.word_list = true; break;
            case 'V': options.version = true; break;
            case 'v': break;
            default:
                // Prints the rest of the argument from the bad letter on: "-dxV" is reported as
                // "-xV".
                std::fprintf(stderr, "Unknown option \"-%s\"\n", letter);
                std::fputs(usage, stderr);
                return false;
            }
        }
    }
    if (argc - i > 1) {
        std::fputs("Too many file names\n", stderr);
        std::fputs(usage, stderr);
        return false;
    }
    if (i < argc) options.file = argv[i];
    return true;
}

// Reads until `size` bytes or the end of the input; -1 on a read error.
long read_some(int handle, uint8_t *buffer, size_t size) {
    size_t filled = 0;
    while (filled < size) {
        // A short read, as from a pipe, only continues the loop, so a result below `size` means
        // the input has ended.
        int got = rt::read(handle, buffer + filled, unsigned(std::min<size_t>(size - filled, handle_piece)));
        if (got < 0) return -1;
        if (got == 0) break;
        filled += size_t(got);
    }
    return long(filled);
}

// Where the decoded bytes go: handle 1 as they are, or the standard output
// stream as the lines of the word list.
// A failure to write is reported here; the caller only stops.
class Output {
public:
    Output(bool word_list, const char *program) : word_list_(word_list), program_(program) {}

    bool write(const uint8_t *data, size_t size) {
        if (!word_list_) {
            if (write_handle(data, size)) return true;
            rt::perrorf("cannot write standard output");
            return false;
        }
        expander_.feed(data, size, lines_);
        // The result needs no check here: a failed write sets the stream's error flag, which stays
        // set until stream_written tests it.
        std::fwrite(lines_.data(), 1, lines_.size(), stdout);
        lines_.clear();
        return stream_written();
    }

    // Lines still in the stream's buffer are written now, so that a
    // failure shows.
    bool finish() {
        // Plain output bypasses the stream and goes straight to handle 1, so nothing is left to
        // flush.
        if (!word_list_) return true;
        std::fflush(stdout);
        return stream_written();
    }

private:
    bool word_list_;
    const char *program_;

    bool stream_written() const {
        if (!std::ferror(stdout)) return true;
        std::fprintf(stderr, "%s: cannot write standard output\n", program_);
        return false;
    }
    uncompress::WordListExpander expander_;
    std::string lines_;

    static bool write_handle(const uint8_t *data, size_t size) {
        while (size > 0) {
            int written = rt::write(1, data, unsigned(std::min<size_t>(size, handle_piece)));
            // Zero counts as failure too, since retrying without progress could loop forever.
            if (written <= 0) return false;
            data += written;
            size -= size_t(written);
        }
        return true;
    }
};

int decompress(int handle, const char *program, const uncompress::StreamHeader &header, Output &out) {
    uncompress::LzwDecoder decoder(header);
    if (!decoder.allocate()) {
        std::fprintf(stderr, "%s: Insufficient memory for compression buffers\n", program);
        return 1;
    }
    // The unconsumed input is input[at, filled). It starts empty, after the header that the caller
    // has already read.
    size_t at = 0, filled = 0;
    bool input_ends = false;
    for (;;) {
        auto result = decoder.decode(input + at, filled - at, input_ends, output, output_size);
        at += result.consumed;
        // Output is written before the status is looked at, so whatever was decoded ahead of a
        // corrupt code still comes out. Flushing waits while the decoder merely lacks output
        // space, but happens before more input is read and before the final status is returned.
        if (!out.write(output, result.produced) ||
            (result.status != uncompress::LzwDecoder::Status::output_full && !out.finish()))
            return 1;
        switch (result.status) {
        case uncompress::LzwDecoder::Status::finished: return 0;
        case uncompress::LzwDecoder::Status::corrupt:
            std::fprintf(stderr, "%s: corrupt input\n", program);
            return 1;
        // Goes straight back to decode with the same input; the break below leaves only the switch
        // and reaches the refill.
        case uncompress::LzwDecoder::Status::output_full: continue;
        case uncompress::LzwDecoder::Status::need_input: break;
        }
        // The unused tail moves to the front, where new bytes must follow it directly; memmove
        // allows the two ranges to overlap.
        std::memmove(input, input + at, filled - at);
        filled -= at;
        at = 0;
        long got = read_some(handle, input + filled, input_size - filled);
        if (got < 0) {
            rt::perrorf("cannot read input");
            return 1;
        }
        // Only an empty read marks the end. With 70000 bytes after the header, the first read
        // gives 65536, the second the other 4464, and the third 0; decode then takes the leftover
        // bytes as a short group.
        input_ends = got == 0;
        filled += size_t(got);
    }
}

int uncompress_handle(int handle, const char *program, const Options &options) {
    // Goes to standard error, keeping standard output for data; decoding still follows.
    if (options.version) std::fputs(version_line, stderr);
    uint8_t bytes[uncompress::stream_header_size];
    long got = read_some(handle, bytes, sizeof bytes);
    uncompress::StreamHeader header;
    // A failed read is passed on as zero bytes and ends, like input shorter than the header, as
    // not compressed.
    uncompress::HeaderStatus status = uncompress::parse_header(bytes, got < 0 ? 0 : size_t(got), header);
    switch (status) {
    case uncompress::HeaderStatus::valid: break;
    case uncompress::HeaderStatus::not_compressed:
        std::fprintf(stderr, "%s: not in compressed format\n", program);
        return 1;
    case uncompress::HeaderStatus::too_many_bits:
        // parse_header fills in maxbits for this status as well: a flags byte of 0x91 reports 17
        // bits against 16.
        std::fprintf(stderr, "%s: compressed with %d bits, can only handle %d bits\n", program, header.maxbits,
                     uncompress::max_bits);
        return 1;
    }
    Output out(options.word_list, program);
    return decompress(handle, program, header, out);
}

} // namespace

int program_main(int argc, char **argv) {
    // A negative result means that no standard option was answered; zero is already an exit
    // status.
    if (int status = rt::answer_standard_option(argc, argv, "uncompress", usage); status >= 0) return status;
    rt::program_name = argv[0];
    Options options;
    if (!parse_options(argc, argv, options)) return 1;
    int handle = 0;
    if (options.file) {
        handle = rt::open(options.file, rt::OPEN_READ);
        if (handle < 0) {
            if (rt::is_directory(options.file))
                std::fprintf(stderr, "%s: input file \"%s\": is a directory\n", argv[0], options.file);
            else
                rt::perrorf("input file \"%s\"", options.file);
            return 1;
        }
    }
    int status = uncompress_handle(handle, argv[0], options);
    if (options.file) rt::close(handle);
    return status;
}
