#include "unhuff/huffman_decoder.h"

#include <algorithm>
#include <cstring>

namespace unhuff {

namespace {

// The pending bits sit at the top of a 64-bit word.  Bits below the count
// may already hold the following input bits (the fast refill loads whole
// words); they are loaded again at the same place, so the OR is harmless.
struct BitBuffer {
    uint64_t bits;
    int count;

    void refill(const uint8_t *&in, const uint8_t *end) {
        if (end - in >= 8) {
            uint64_t word = 0;
            for (int i = 0; i < 8; i++) word = word << 8 | in[i];
            bits |= word >> count;
            in += (63 - count) >> 3;
            count |= 56;
            return;
        }
        while (count <= 56 && in < end) {
            bits |= uint64_t(*in++) << (56 - count);
            count += 8;
        }
    }
    unsigned peek(int n) const { return unsigned(bits >> (64 - n)); }
    void skip(int n) {
        bits <<= n;
        count -= n;
    }
};

} // namespace

HuffmanDecoder::HuffmanDecoder(const PackedHeader &header) : maxlev_(header.maxlev) {
    std::memcpy(characters_, header.characters, sizeof characters_);
    unsigned internal = 1;
    unsigned first = 0;
    internal_[0] = 1;
    first_character_[0] = 0;
    for (int level = 1; level <= maxlev_; level++) {
        internal = internal * 2 - header.leaves[level];
        internal_[level] = uint16_t(internal);
        first_character_[level] = uint16_t(first);
        first += header.leaves[level];
    }
    table_bits_ = std::min(maxlev_, lookup_bits);
    build_table();
}

// Every leaf of a level within the table's reach fills the entries whose
// index begins with its code; the entries left at 0 begin longer codes.
void HuffmanDecoder::build_table() {
    std::memset(table_, 0, sizeof table_);
    for (int level = 1; level <= table_bits_; level++) {
        unsigned nodes = internal_[level - 1] * 2u;
        for (unsigned code = internal_[level]; code < nodes; code++) {
            bool end_code = level == maxlev_ && code == nodes - 1;
            uint32_t symbol = end_code ? end_flag : characters_[first_character_[level] + code - internal_[level]];
            uint32_t entry = symbol | uint32_t(level) << 16;
            int spread = table_bits_ - level;
            std::fill(table_ + (code << spread), table_ + ((code + 1) << spread), entry);
        }
    }
}

int HuffmanDecoder::walk(const uint8_t *&in, const uint8_t *end) {
    BitBuffer buffer{bits_, bit_count_};
    int symbol = -1;
    while (symbol < 0) {
        if (buffer.count == 0) buffer.refill(in, end);
        if (buffer.count == 0) break;
        unsigned bit = buffer.peek(1);
        buffer.skip(1);
        walk_level_++;
        walk_code_ = walk_code_ * 2 + bit;
        unsigned internal = internal_[walk_level_];
        if (walk_code_ < internal) continue;
        bool end_code = walk_level_ == maxlev_ && walk_code_ == internal_[walk_level_ - 1] * 2u - 1;
        symbol = end_code ? int(end_flag) : characters_[first_character_[walk_level_] + walk_code_ - internal];
        walk_level_ = 0;
        walk_code_ = 0;
    }
    bits_ = buffer.bits;
    bit_count_ = buffer.count;
    return symbol;
}

HuffmanDecoder::Result HuffmanDecoder::decode(const uint8_t *input, size_t input_size, uint8_t *output,
                                              size_t output_size) {
    const uint8_t *in = input, *in_end = input + input_size;
    uint8_t *out = output, *out_end = output + output_size;
    const int k = table_bits_;
    while (!finished_ && out < out_end) {
        if (walk_level_ == 0) {
            BitBuffer buffer{bits_, bit_count_};
            buffer.refill(in, in_end);
            // Whole codes straight from the table while the buffer holds
            // enough bits for any index.
            while (out < out_end) {
                uint32_t entry = table_[buffer.peek(k)];
                int length = int(entry >> 16);
                if (length == 0 || length > buffer.count) break;
                buffer.skip(length);
                if (entry & end_flag) {
                    finished_ = true;
                    break;
                }
                *out++ = uint8_t(entry);
                if (buffer.count < k) buffer.refill(in, in_end);
            }
            bits_ = buffer.bits;
            bit_count_ = buffer.count;
            if (finished_ || out == out_end) break;
            if (bit_count_ >= k) {
                // A code longer than the table: take the table's bits at once.
                walk_code_ = buffer.peek(k);
                walk_level_ = k;
                bits_ <<= k;
                bit_count_ -= k;
            }
        }
        int symbol = walk(in, in_end);
        if (symbol < 0) break;   // input used up inside a code
        if (symbol == int(end_flag))
            finished_ = true;
        else
            *out++ = uint8_t(symbol);
    }
    return {size_t(in - input), size_t(out - output)};
}

} // namespace unhuff
