// Any bytes as a packed file: the header check and the decoder must stay in
// bounds and end, and decoding in small pieces must give what decoding in
// one piece gives.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "unhuff/huffman_decoder.h"
#include "unhuff/packed_header.h"

namespace {

std::vector<uint8_t> decode(const uint8_t *data, size_t size, size_t at, const unhuff::PackedHeader &header,
                            size_t in_step, size_t out_step) {
    unhuff::HuffmanDecoder decoder(header);
    std::vector<uint8_t> out, buffer(out_step);
    while (!decoder.finished()) {
        size_t available = size - at < in_step ? size - at : in_step;
        auto r = decoder.decode(data + at, available, buffer.data(), out_step);
        at += r.consumed;
        out.insert(out.end(), buffer.begin(), buffer.begin() + long(r.produced));
        if (r.consumed == 0 && r.produced == 0) break;
    }
    if (decoder.finished()) out.push_back(0xEE);   // marks a complete decode
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    unhuff::PackedHeader header;
    size_t at = 0;
    if (unhuff::parse_header(data, size, header, at) != unhuff::HeaderStatus::valid) return 0;
    std::vector<uint8_t> whole = decode(data, size, at, header, size, 1 << 16);
    std::vector<uint8_t> pieces = decode(data, size, at, header, 1 + size % 7, 1 + size % 5);
    if (whole != pieces) __builtin_trap();
    return 0;
}
