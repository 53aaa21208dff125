// Any bytes as a compressed stream: the decoder must stay inside its tables
// and end; decoding in small pieces must give what decoding in one piece
// gives, and both what a plain decoder gives (one code at a time, strings
// assembled on a stack from the prefix chain); the word-list expander must
// take whatever comes out.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "uncompress/lzw_decoder.h"
#include "uncompress/word_list.h"

namespace {

constexpr size_t output_limit = 1 << 18;   // room for many of the longest strings

struct Decoded {
    std::vector<uint8_t> data;
    uncompress::LzwDecoder::Status status;
};

Decoded decode(const uint8_t *data, size_t size, const uncompress::StreamHeader &header, size_t in_step,
               size_t out_step, size_t window_size) {
    uncompress::LzwDecoder decoder(header, window_size);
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

// The plain decoder: reads each group as it goes, walks the prefix chain
// of every code onto a stack.
struct PlainDecoder {
    const uint8_t *data;
    size_t size, pos = uncompress::stream_header_size;
    int maxbits, n_bits = 9;
    bool block_mode, clear = false;
    unsigned maxmaxcode, table_size, maxcode = 511, free_ent;
    uint8_t group[32] = {};
    int offset = 0, group_bits = 0;

    PlainDecoder(const uint8_t *d, size_t n, const uncompress::StreamHeader &h)
        : data(d), size(n), maxbits(h.maxbits), block_mode(h.block_mode), maxmaxcode(1u << h.maxbits),
          table_size(1u << (h.maxbits > 9 ? h.maxbits : 9)), free_ent(h.block_mode ? 257 : 256) {}

    int code() {
        while (clear || offset >= group_bits || free_ent > maxcode) {
            if (free_ent > maxcode) {
                n_bits++;
                maxcode = n_bits == maxbits ? maxmaxcode : (1u << n_bits) - 1;
            }
            if (clear) {
                n_bits = 9;
                maxcode = 511;
                clear = false;
            }
            size_t k = size - pos < size_t(n_bits) ? size - pos : size_t(n_bits);
            if (k == 0) return -1;
            std::memset(group, 0, sizeof group);
            std::memcpy(group, data + pos, k);
            pos += k;
            offset = 0;
            group_bits = int(k) * 8 - (n_bits - 1);
        }
        uint32_t word = group[offset / 8] | group[offset / 8 + 1] << 8 | group[offset / 8 + 2] << 16;
        int c = int((word >> (offset % 8)) & ((1u << n_bits) - 1));
        offset += n_bits;
        return c;
    }

    Decoded run() {
        std::vector<uint16_t> prefix(table_size);
        std::vector<uint8_t> suffix(table_size), stack;
        for (unsigned i = 0; i < 256; i++) suffix[i] = uint8_t(i);
        Decoded out{{}, uncompress::LzwDecoder::Status::finished};
        bool started = false;
        unsigned oldcode = 0;
        uint8_t finchar = 0;
        for (int c; out.data.size() < output_limit && (c = code()) >= 0;) {
            if (c == 256 && block_mode) {
                free_ent = 257;
                clear = true;
                started = false;
                continue;
            }
            if (!started) {
                if (c >= 256) return out.status = uncompress::LzwDecoder::Status::corrupt, out;
                out.data.push_back(uint8_t(c));
                oldcode = unsigned(c);
                finchar = uint8_t(c);
                started = true;
                continue;
            }
            unsigned incode = unsigned(c), walk = unsigned(c);
            if (walk > free_ent || (walk == free_ent && free_ent >= maxmaxcode))
                return out.status = uncompress::LzwDecoder::Status::corrupt, out;
            stack.clear();
            if (walk == free_ent) {
                stack.push_back(finchar);
                walk = oldcode;
            }
            for (; walk >= 256; walk = prefix[walk]) {
                stack.push_back(suffix[walk]);
                if (stack.size() > table_size) __builtin_trap();   // the chains are acyclic
            }
            finchar = suffix[walk];
            stack.push_back(finchar);
            out.data.insert(out.data.end(), stack.rbegin(), stack.rend());
            if (free_ent < maxmaxcode) {
                prefix[free_ent] = uint16_t(oldcode);
                suffix[free_ent] = finchar;
                free_ent++;
            }
            oldcode = incode;
        }
        return out;
    }
};

void expect_same(const Decoded &a, const Decoded &b) {
    size_t common = a.data.size() < b.data.size() ? a.data.size() : b.data.size();
    if (common && std::memcmp(a.data.data(), b.data.data(), common) != 0) __builtin_trap();
    if (a.data.size() < output_limit && b.data.size() < output_limit &&
        (a.data.size() != b.data.size() || a.status != b.status))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    uncompress::StreamHeader header;
    if (uncompress::parse_header(data, size, header) != uncompress::HeaderStatus::valid) return 0;
    // In one piece with a window that holds all the output; in small pieces
    // with the smallest window, which slides often.
    Decoded whole = decode(data, size, header, size, 1 << 16, 2 * output_limit);
    Decoded pieces = decode(data, size, header, 1 + size % 13, 1 + size % 11, 0);
    expect_same(whole, pieces);
    expect_same(whole, PlainDecoder(data, size, header).run());
    uncompress::WordListExpander expander;
    std::string lines;
    expander.feed(whole.data.data(), whole.data.size(), lines);
    return 0;
}
