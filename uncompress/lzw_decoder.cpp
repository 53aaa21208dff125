#include "uncompress/lzw_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace uncompress {

namespace {

// Every byte value in order, and room for a 16-byte load from any of them.
struct SingleBytes {
    uint8_t bytes[256 + 16] = {};
    constexpr SingleBytes() {
        for (int i = 0; i < 256; i++) bytes[i] = uint8_t(i);
    }
};
constexpr SingleBytes single_byte_table;
const uint8_t *const single_bytes = single_byte_table.bytes;

} // namespace

HeaderStatus parse_header(const uint8_t *data, size_t size, StreamHeader &header) {
    if (size < stream_header_size || data[0] != compressed_magic[0] || data[1] != compressed_magic[1])
        return HeaderStatus::not_compressed;
    header.maxbits = data[2] & 0x1F;
    header.block_mode = (data[2] & 0x80) != 0;
    return header.maxbits > max_bits ? HeaderStatus::too_many_bits : HeaderStatus::valid;
}

LzwDecoder::LzwDecoder(StreamHeader header, size_t window_size)
    : maxbits_(header.maxbits), block_mode_(header.block_mode), maxmaxcode_(1u << header.maxbits),
      table_size_(1u << std::max(header.maxbits, int(initial_bits))),
      window_size_(std::max(window_size, size_t(8) * table_size_)), window_history_(window_size_ / 8) {
    state_.free_ent = block_mode_ ? clear_code + 1 : clear_code;
}

// The tables and the window start zeroed, so even entries that corrupt
// data reaches before they are set hold defined values.
bool LzwDecoder::allocate() {
    link_.reset(new (std::nothrow) uint32_t[table_size_]());
    copy_.reset(new (std::nothrow) uint64_t[table_size_]());
    window_.reset(new (std::nothrow) uint8_t[window_size_]());
    if (!link_ || !copy_ || !window_) return false;
    for (unsigned code = 0; code < 256; code++) {
        link_[code] = code;
        copy_[code] = uint64_t(1) << length_shift | uint64_t(code) << first_shift;
    }
    return true;
}

// Reads the next group of n_bits bytes.  At the end of the input a shorter
// group gives k * 8 - (n_bits - 1) usable positions; none at all ends the
// data.  Returns false when the group is not all there yet.
bool LzwDecoder::load_group(const uint8_t *&in, const uint8_t *end, bool input_ends, bool &ended) {
    size_t available = size_t(end - in);
    size_t take = size_t(state_.n_bits);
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
    split_group(group_, int(take) * 8 - (state_.n_bits - 1), state_.n_bits);
    return true;
}

namespace {

// The codes of a full group of N-bit codes; reads two bytes past the group.
template <int N> void split_full_group(const uint8_t *bytes, uint16_t *codes) {
#pragma GCC unroll 8
    for (int i = 0; i < 8; i++) {
        const uint8_t *at = bytes + i * N / 8;
        uint32_t word = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
        codes[i] = uint16_t((word >> (i * N % 8)) & ((1u << N) - 1));
    }
}

// Full groups of every width the decoder reads.
bool split_full_group(const uint8_t *bytes, int n_bits, uint16_t *codes) {
    switch (n_bits) {
    case 9: split_full_group<9>(bytes, codes); return true;
    case 10: split_full_group<10>(bytes, codes); return true;
    case 11: split_full_group<11>(bytes, codes); return true;
    case 12: split_full_group<12>(bytes, codes); return true;
    case 13: split_full_group<13>(bytes, codes); return true;
    case 14: split_full_group<14>(bytes, codes); return true;
    }
    return false;
}

} // namespace

// Codes start at every n_bits-th bit position below `usable_bits`.
void LzwDecoder::split_group(const uint8_t *bytes, int usable_bits, int n_bits) {
    state_.next = 0;
    state_.count = 0;
    for (int offset = 0; offset < usable_bits; offset += n_bits) {
        const uint8_t *at = bytes + (offset >> 3);
        uint32_t word = uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16;
        codes_[state_.count++] = uint16_t((word >> (offset & 7)) & ((1u << n_bits) - 1));
    }
}

int LzwDecoder::next_group_code(const uint8_t *&in, const uint8_t *end, bool input_ends) {
    State &s = state_;
    if (s.free_ent > s.maxcode) {
        s.n_bits++;
        s.maxcode = s.n_bits == maxbits_ ? maxmaxcode_ : (1u << s.n_bits) - 1;
    }
    if (s.clear_pending) {
        s.n_bits = initial_bits;
        s.maxcode = (1u << initial_bits) - 1;
        s.clear_pending = false;
    }
    s.next = s.count;   // the rest of the group is skipped, even while input is awaited
    bool ended = false;
    if (!load_group(in, end, input_ends, ended)) return code_needs_input;
    if (ended) return code_end_of_data;
    if (s.count == 0) return next_group_code(in, end, input_ends);   // a last group without a code
    return codes_[s.next++];
}

// Moves the window down when a longest string might not fit behind its
// end, keeping what is not handed out yet and the latest history.  Returns
// how far the contents moved.
size_t LzwDecoder::make_room() {
    State &s = state_;
    size_t keep_from = std::min(delivered_, s.end - window_history_);
    std::memmove(window_.get(), window_.get() + keep_from, s.end - keep_from);
    s.base += keep_from;
    s.end -= keep_from;
    delivered_ -= keep_from;
    return keep_from;
}

// Writes `length` bytes of the string of `code` backwards along the prefix
// chain: for strings whose copy has left the window.
void LzwDecoder::walk_string(const uint32_t *link, unsigned code, uint8_t *dest, unsigned length) {
    for (unsigned i = length; i > 0;) {
        uint32_t entry = link[code];
        dest[--i] = uint8_t(entry);
        code = entry >> 8;
    }
}

// The string of `code`, or for the code being defined right now the
// previous string followed by its own first byte; then the new entry: the
// previous string followed by this string's first byte, which is a copy
// that starts where the previous string starts.
[[gnu::always_inline]] inline bool LzwDecoder::take_code(State &s, const Tables &t, unsigned code) {
    // A code may stand for the entry being defined right now, but only
    // while the table has room for it.
    if (code > s.free_ent || (code == s.free_ent && s.free_ent >= t.maxmaxcode)) return false;
    const bool being_defined = code == s.free_ent;
    uint8_t *const window = t.window;
    uint8_t *const dest = window + s.end;
    const uint64_t here = s.base + s.end;
    const unsigned old_length = unsigned(here - s.previous_start);   // the previous string ends here
    const uint64_t record = being_defined ? 0 : t.copy[code];
    const unsigned length = being_defined ? old_length + 1 : unsigned(record >> length_shift);
    if (length == 0 || length > t.table_size) return false;

    const unsigned copied = being_defined ? length - 1 : length;
    const unsigned source_code = being_defined ? s.oldcode : code;
    const uint64_t from = being_defined ? s.previous_start : record & offset_mask;
    const uint8_t first = being_defined ? s.finchar : uint8_t(record >> first_shift);
    if (source_code < 256 && copied != 1) return false;   // a single byte is never more
    // A single byte is copied from the table of all bytes, so the common
    // cases share one path.
    const bool in_window = from != offset_mask && from >= s.base && from + copied <= here;
    const uint8_t *source = source_code < 256 ? single_bytes + source_code : window + (in_window ? from - s.base : 0);
    if (source_code < 256 || in_window) {
        // The copy lies wholly before dest, and the window has room behind
        // dest for a 16-byte store.
        if (copied <= 16) {
            uint8_t chunk[16];
            std::memcpy(chunk, source, 16);
            std::memcpy(dest, chunk, 16);
        } else {
            std::memcpy(dest, source, copied);
        }
    } else {
        walk_string(t.link, source_code, dest, copied);
    }
    if (being_defined) dest[length - 1] = s.finchar;

    if (s.free_ent < t.maxmaxcode) {
        // The previous string and this one's first byte: it begins as the
        // previous string does.
        t.link[s.free_ent] = s.oldcode << 8 | first;
        uint64_t entry_length = std::min(old_length + 1u, t.table_size);
        uint64_t offset = s.previous_start <= offset_mask ? s.previous_start : offset_mask;
        t.copy[s.free_ent] = entry_length << length_shift | uint64_t(s.finchar) << first_shift | offset;
        s.free_ent++;
    }
    s.finchar = first;
    s.previous_start = here;
    s.end += length;
    s.oldcode = code;
    return true;
}

LzwDecoder::Status LzwDecoder::produce(const uint8_t *&in, const uint8_t *in_end, bool input_ends, size_t wanted) {
    // At most a quarter of the window waits to be handed out, so a slide
    // always leaves room for the longest string.
    State s = state_;
    const Tables t{window_.get(), copy_.get(), link_.get(), maxmaxcode_, table_size_};
    const size_t room_limit = window_size_ - table_size_ - 16;
    const bool block_mode = block_mode_;
    size_t stop = delivered_ + std::min(wanted, window_size_ / 4);
    Status status = Status::output_full;
    while (s.end < stop) {
        if (s.end > room_limit) {
            state_ = s;
            stop -= make_room();
            s = state_;
        }
        unsigned code;
        if (s.next >= s.count && !s.clear_pending && s.free_ent <= s.maxcode && in_end - in >= 16 &&
            split_full_group(in, s.n_bits, codes_)) {
            // The common new group: same width, all of it in the input.
            in += s.n_bits;
            s.next = 0;
            s.count = 8;
        }
        if (s.clear_pending || s.next >= s.count || s.free_ent > s.maxcode) {
            state_ = s;
            int next = next_group_code(in, in_end, input_ends);
            s = state_;
            if (next == code_needs_input) {
                status = Status::need_input;
                break;
            }
            if (next == code_end_of_data) {
                finished_ = true;
                status = Status::finished;
                break;
            }
            code = unsigned(next);
        } else {
            code = codes_[s.next++];
        }
        // The next code is known already: start fetching its entry.
        if (s.next < s.count) __builtin_prefetch(t.copy + (codes_[s.next] & (t.table_size - 1)));
        if (code == clear_code && block_mode) {
            // Entries stay as they are: no code above free_ent is accepted
            // and free_ent restarts after the single bytes, so old entries
            // are reached again only after they have been set anew.
            s.free_ent = clear_code + 1;
            s.clear_pending = true;
            s.table_started = false;
        } else if (!s.table_started) {
            // The first code of a table stands for a single byte.
            if (code >= 256) {
                corrupt_ = true;
                status = Status::corrupt;
                break;
            }
            s.previous_start = s.base + s.end;
            t.window[s.end++] = uint8_t(code);
            s.oldcode = code;
            s.finchar = uint8_t(code);
            s.table_started = true;
        } else if (!take_code(s, t, code)) {
            corrupt_ = true;
            status = Status::corrupt;
            break;
        }
    }
    state_ = s;
    return status;
}

void LzwDecoder::deliver(uint8_t *&out, uint8_t *out_end) {
    size_t n = std::min(state_.end - delivered_, size_t(out_end - out));
    std::memcpy(out, window_.get() + delivered_, n);
    out += n;
    delivered_ += n;
}

LzwDecoder::Result LzwDecoder::decode(const uint8_t *input, size_t input_size, bool input_ends, uint8_t *output,
                                      size_t output_size) {
    const uint8_t *in = input, *in_end = input + input_size;
    uint8_t *out = output, *out_end = output + output_size;
    Status status;
    for (;;) {
        deliver(out, out_end);
        if (delivered_ < state_.end) {
            status = Status::output_full;
        } else if (corrupt_ || finished_) {
            status = corrupt_ ? Status::corrupt : Status::finished;
        } else if (out == out_end) {
            status = Status::output_full;
        } else if (produce(in, in_end, input_ends, size_t(out_end - out)) == Status::need_input) {
            deliver(out, out_end);
            status = delivered_ < state_.end ? Status::output_full : Status::need_input;
        } else {
            continue;
        }
        return {size_t(in - input), size_t(out - output), status};
    }
}

} // namespace uncompress
