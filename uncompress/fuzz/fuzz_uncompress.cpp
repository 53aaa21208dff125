// Any bytes as a compressed stream: the decoder must stay inside its tables
// and end, decoding in small pieces must give what decoding in one piece
// gives, and the word-list expander must take whatever comes out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "uncompress/lzw_decoder.h"
#include "uncompress/word_list.h"

namespace {

constexpr size_t output_limit = 1 << 20;   // enough to reach the longest strings

struct Decoded {
    std::vector<uint8_t> data;
    uncompress::LzwDecoder::Status status;
};

Decoded decode(const uint8_t *data, size_t size, const uncompress::StreamHeader &header, size_t in_step,
               size_t out_step) {
    uncompress::LzwDecoder decoder(header);
    Decoded result{{}, uncompress::LzwDecoder::Status::need_input};
    if (!decoder.allocate()) return result;
    std::vector<uint8_t> buffer(out_step);
    size_t at = uncompress::stream_header_size, given = at;
    while (result.data.size() < output_limit) {
        bool ends = given >= size;
        auto r = decoder.decode(data + at, given - at, ends, buffer.data(), out_step);
        at += r.consumed;
        result.data.insert(result.data.end(), buffer.begin(), buffer.begin() + long(r.produced));
        result.status = r.status;
        if (r.status == uncompress::LzwDecoder::Status::finished || r.status == uncompress::LzwDecoder::Status::corrupt)
            break;
        if (r.status == uncompress::LzwDecoder::Status::need_input) {
            if (ends) __builtin_trap();   // the end of the input must finish the data
            given = given + in_step < size ? given + in_step : size;
        }
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uncompress::StreamHeader header;
    if (uncompress::parse_header(data, size, header) != uncompress::HeaderStatus::valid) return 0;
    Decoded whole = decode(data, size, header, size, 1 << 16);
    Decoded pieces = decode(data, size, header, 1 + size % 13, 1 + size % 11);
    size_t common = whole.data.size() < pieces.data.size() ? whole.data.size() : pieces.data.size();
    for (size_t i = 0; i < common; i++)
        if (whole.data[i] != pieces.data[i]) __builtin_trap();
    if (whole.data.size() < output_limit && pieces.data.size() < output_limit &&
        (whole.data.size() != pieces.data.size() || whole.status != pieces.status))
        __builtin_trap();
    uncompress::WordListExpander expander;
    std::string lines;
    expander.feed(whole.data.data(), whole.data.size(), lines);
    return 0;
}
