#include "uncompress/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace uncompress {

HeaderStatus parse_header(const uint8_t *data, size_t size, StreamHeader &header) {
    if (size < stream_header_size || data[0] != compressed_magic[0] || data[1] != compressed_magic[1])
        return HeaderStatus::not_compressed;
    header.maxbits = data[2] & 0x1F;
    header.block_mode = (data[2] & 0x80) != 0;
    return header.maxbits > max_bits ? HeaderStatus::too_many_bits : HeaderStatus::valid;
}

LzwDecoder::LzwDecoder(StreamHeader header)
    : maxbits_(header.maxbits), block_mode_(header.block_mode), maxmaxcode_(1u << header.maxbits),
      table_size_(1u << std::max(header.maxbits, int(initial_bits))),
      free_ent_(header.block_mode ? clear_code + 1 : clear_code) {}

// The tables start zeroed, so even entries that corrupt data reaches before
// they are set hold defined values.
bool LzwDecoder::allocate() {
    prefix_.reset(new (std::nothrow) uint16_t[table_size_]());
    suffix_.reset(new (std::nothrow) uint8_t[table_size_]());
    length_.reset(new (std::nothrow) uint16_t[table_size_]());
    pending_.reset(new (std::nothrow) uint8_t[table_size_]);
    if (!prefix_ || !suffix_ || !length_ || !pending_) return false;
    for (unsigned code = 0; code < 256; code++) {
        suffix_[code] = uint8_t(code);
        length_[code] = 1;
    }
    return true;
}

// Reads the next group of n_bits bytes.  At the end of the input a shorter
// group gives k * 8 - (n_bits - 1) usable positions; none at all ends the
// data.  Returns false when the group is not all there yet.
bool LzwDecoder::load_group(const uint8_t *&in, const uint8_t *end, bool input_ends, bool &ended) {
    size_t available = size_t(end - in);
    size_t take = size_t(n_bits_);
    if (available < take) {
        if (!input_ends) return false;
        take = available;
    }
    if (take == 0) {
        ended = true;
        return true;
    }
    std::memset(group_, 0, sizeof group_);
    std::memcpy(group_, in, take);
    in += take;
    group_bits_ = int(take) * 8 - (n_bits_ - 1);
    offset_ = 0;
    return true;
}

int LzwDecoder::next_code(const uint8_t *&in, const uint8_t *end, bool input_ends) {
    if (clear_pending_ || offset_ >= group_bits_ || free_ent_ > maxcode_) {
        if (free_ent_ > maxcode_) {
            n_bits_++;
            maxcode_ = n_bits_ == maxbits_ ? maxmaxcode_ : (1u << n_bits_) - 1;
        }
        if (clear_pending_) {
            n_bits_ = initial_bits;
            maxcode_ = (1u << initial_bits) - 1;
            clear_pending_ = false;
        }
        offset_ = group_bits_;   // the rest of the group is skipped, even if we wait for input
        bool ended = false;
        if (!load_group(in, end, input_ends, ended)) return code_needs_input;
        if (ended) return code_end_of_data;
        if (offset_ >= group_bits_) return next_code(in, end, input_ends);   // a group too short for a code
    }
    const uint8_t *at = group_ + (offset_ >> 3);
    uint32_t word = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
    unsigned code = (word >> (offset_ & 7)) & ((1u << n_bits_) - 1);
    offset_ += n_bits_;
    return int(code);
}

void LzwDecoder::clear_table() {
    // Entries stay as they are: no code above free_ent is accepted, and
    // free_ent restarts after the single bytes, so old entries are only
    // reached again after they have been set anew.
    free_ent_ = clear_code + 1;
    clear_pending_ = true;
    table_started_ = false;
}

// Writes the string of `code` (or, for the code being defined right now, the
// previous string followed by its own first byte) backwards from its end,
// exactly as many bytes as its length says, then adds the new entry.
bool LzwDecoder::take_code(unsigned code, uint8_t *&out, uint8_t *out_end) {
    bool being_defined = code == free_ent_;
    if (code > free_ent_) return false;
    unsigned length = being_defined ? string_length(oldcode_) + 1 : string_length(code);
    if (length == 0 || length > table_size_) return false;
    bool fits = length <= size_t(out_end - out);
    uint8_t *dest = fits ? out : pending_.get();
    size_t i = length;
    unsigned c = code;
    if (being_defined) {
        dest[--i] = finchar_;
        c = oldcode_;
    }
    const uint16_t *prefix = prefix_.get();
    const uint8_t *suffix = suffix_.get();
    while (i > 0) {
        dest[--i] = suffix[c];
        c = prefix[c];
    }
    finchar_ = dest[0];
    if (fits) {
        out += length;
    } else {
        pending_begin_ = 0;
        pending_end_ = length;
    }
    if (free_ent_ < maxmaxcode_) {
        prefix_[free_ent_] = uint16_t(oldcode_);
        suffix_[free_ent_] = finchar_;
        length_[free_ent_] = uint16_t(std::min(string_length(oldcode_) + 1, table_size_));
        free_ent_++;
    }
    oldcode_ = code;
    return true;
}

LzwDecoder::Result LzwDecoder::decode(const uint8_t *input, size_t input_size, bool input_ends, uint8_t *output,
                                      size_t output_size) {
    const uint8_t *in = input, *in_end = input + input_size;
    uint8_t *out = output, *out_end = output + output_size;
    auto result = [&](Status status) { return Result{size_t(in - input), size_t(out - output), status}; };
    for (;;) {
        if (pending_begin_ < pending_end_) {
            size_t n = std::min(pending_end_ - pending_begin_, size_t(out_end - out));
            std::memcpy(out, pending_.get() + pending_begin_, n);
            out += n;
            pending_begin_ += n;
            if (pending_begin_ < pending_end_) return result(Status::output_full);
        }
        if (corrupt_) return result(Status::corrupt);
        if (finished_) return result(Status::finished);
        if (out == out_end) return result(Status::output_full);
        int code = next_code(in, in_end, input_ends);
        if (code == code_needs_input) return result(Status::need_input);
        if (code == code_end_of_data) {
            finished_ = true;
            continue;
        }
        if (unsigned(code) == clear_code && block_mode_) {
            clear_table();
        } else if (!table_started_) {
            // The first code of a table stands for a single byte.
            if (code >= 256) {
                corrupt_ = true;
                continue;
            }
            *out++ = uint8_t(code);
            oldcode_ = unsigned(code);
            finchar_ = uint8_t(code);
            table_started_ = true;
        } else if (!take_code(unsigned(code), out, out_end)) {
            corrupt_ = true;
        }
    }
}

} // namespace uncompress
