#include "uncompress/lzw_decoder.h"

#include <algorithm>
#include <bit>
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
      window_size_(std::max(window_size, size_t(32) * table_size_)), window_history_(window_size_ / 8) {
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

static_assert(std::endian::native == std::endian::little, "groups are split with little-endian loads");

uint64_t load64(const uint8_t *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// The codes of a full group of N-bit codes: the first four lie in the
// group's first 8 bytes, the last four in the 8 bytes from its middle.
// Reads up to full_group_read bytes.
template <int N> void split_full_group(const uint8_t *bytes, uint16_t *codes) {
    constexpr uint64_t mask = (uint64_t(1) << N) - 1;
    const uint64_t low = load64(bytes), high = load64(bytes + 4 * N / 8) >> (4 * N % 8);
#pragma GCC unroll 4
    for (int i = 0; i < 4; i++) {
        codes[i] = uint16_t((low >> (i * N)) & mask);
        codes[4 + i] = uint16_t((high >> (i * N)) & mask);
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
    case 15: split_full_group<15>(bytes, codes); return true;
    case 16: split_full_group<16>(bytes, codes); return true;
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

// Moves the window down when a group of longest strings might not fit
// behind its end, keeping what is not handed out yet and the latest history.  Returns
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

// The new entry, made as each code after a table's first is taken: the
// previous string followed by this string's first byte, a copy that
// starts where the previous string starts.
[[gnu::always_inline]] inline void LzwDecoder::add_entry(State &s, const Tables &t, uint64_t here, uint8_t first) {
    if (s.free_ent >= t.maxmaxcode) return;
    t.link[s.free_ent] = s.oldcode << 8 | first;
    const uint64_t length = std::min<uint64_t>(here - s.previous_start + 1, t.table_size);
    const uint64_t offset = std::min(s.previous_start, offset_mask);
    t.copy[s.free_ent] = length << length_shift | uint64_t(s.finchar) << first_shift | offset;
    s.free_ent++;
}

namespace {

// Copies a string of `length` bytes that lies wholly before dest; the
// source and the window have room for a 16-byte load and store.
[[gnu::always_inline]] inline void copy_string(uint8_t *dest, const uint8_t *source, unsigned length) {
    if (length <= 16) {
        uint8_t chunk[16];
        std::memcpy(chunk, source, 16);
        std::memcpy(dest, chunk, 16);
    } else {
        std::memcpy(dest, source, length);
    }
}

} // namespace

// A code below free_ent: its string, copied from the window, or from the
// table of all bytes for a single byte, or (its copy having left the
// window) walked from the prefix chain.  False when the code is corrupt.
[[gnu::always_inline]] inline bool LzwDecoder::take_code(State &s, const Tables &t, unsigned code) {
    if (code >= s.free_ent) [[unlikely]]
        return take_new_code(s, t, code);
    uint8_t *const dest = t.window + s.end;
    const uint64_t here = s.base + s.end;
    const uint64_t record = t.copy[code];
    const unsigned length = unsigned(record >> length_shift);
    if (length - 1 >= t.table_size) return false;   // never set
    // Whether the string is a single byte is as good as random on data
    // that does not compress: both sources are computed and one is chosen
    // without a branch, so that the branch below is nearly always taken.
    const uint64_t at = (record & offset_mask) - s.base;   // huge once the copy has left
    const bool single = code < 256;
    const bool in_window = (at < s.end) & (at + length <= s.end);
    const uint8_t *const source = single ? single_bytes + code : t.window + at;
    if (single | in_window) [[likely]] {
        copy_string(dest, source, length);
    } else {
        walk_string(t.link, code, dest, length);
        // The string is in the window again, here: its next use is a copy.
        // (A table left uncleared for megabytes keeps using entries whose
        // first copy left the window long ago.)
        t.copy[code] = (record & ~offset_mask) | std::min(here, offset_mask);
    }
    add_entry(s, t, here, uint8_t(record >> first_shift));
    s.finchar = uint8_t(record >> first_shift);
    s.previous_start = here;
    s.end += length;
    s.oldcode = code;
    return true;
}

// The code of the entry being defined right now (while the table has room
// for it) stands for the previous string followed by its own first byte.
// Any code above it is corrupt.
bool LzwDecoder::take_new_code(State &s, const Tables &t, unsigned code) {
    if (code != s.free_ent || s.free_ent >= t.maxmaxcode) return false;
    uint8_t *const dest = t.window + s.end;
    const uint64_t here = s.base + s.end;
    const unsigned previous_length = unsigned(here - s.previous_start);
    // The previous string ends at dest; the window keeps more history than
    // any string is long, so it is always there.
    if (previous_length >= t.table_size || s.previous_start < s.base) return false;
    std::memmove(dest, dest - previous_length, previous_length);
    dest[previous_length] = s.finchar;
    add_entry(s, t, here, s.finchar);
    s.previous_start = here;
    s.end += previous_length + 1;
    s.oldcode = code;
    return true;
}

LzwDecoder::Status LzwDecoder::produce(const uint8_t *&in, const uint8_t *in_end, bool input_ends, size_t wanted) {
    // At most a quarter of the window waits to be handed out, so a slide
    // always leaves room for a group of longest strings.
    State s = state_;
    const Tables t{window_.get(), copy_.get(), link_.get(), maxmaxcode_, table_size_};
    const size_t room_limit = window_size_ - group_room();
    const bool block_mode = block_mode_;
    size_t stop = delivered_ + std::min(wanted, window_size_ / 4);
    while (s.end < stop) {
        if (s.end > room_limit) {
            state_ = s;
            stop -= make_room();
            s = state_;
        }
        uint16_t codes[8];   // a local array: stores into the window cannot alias it
        unsigned usable;
        if (s.next >= s.count && !s.clear_pending && s.free_ent <= s.maxcode && in_end - in >= full_group_read &&
            split_full_group(in, s.n_bits, codes)) {
            // The common new group: same width, all of it in the input.
            // Its codes are taken until free_ent passes maxcode, when the
            // width grows and the rest of the group is skipped; at the
            // widest codes free_ent never passes it.
            in += s.n_bits;
            s.next = s.count = 8;
            usable = s.maxcode >= t.maxmaxcode ? 8 : std::min(8u, s.maxcode - s.free_ent + 1);
            for (unsigned i = 0; i < usable; i++) __builtin_prefetch(t.copy + (codes[i] & (t.table_size - 1)));
        } else if (s.clear_pending || s.next >= s.count || s.free_ent > s.maxcode) {
            state_ = s;
            int next = next_group_code(in, in_end, input_ends);
            s = state_;
            if (next == code_needs_input) return Status::need_input;
            if (next == code_end_of_data) {
                finished_ = true;
                return Status::finished;
            }
            codes[0] = uint16_t(next);
            usable = 1;
        } else {
            codes[0] = codes_[s.next++];
            usable = 1;
        }
        for (unsigned i = 0; i < usable; i++) {
            const unsigned code = codes[i];
            if (code == clear_code && block_mode) {
                // Entries stay as they are: no code above free_ent is
                // accepted and free_ent restarts after the single bytes, so
                // old entries are reached again only after they have been
                // set anew.  The rest of the group is skipped.
                s.free_ent = clear_code + 1;
                s.clear_pending = true;
                s.table_started = false;
                break;
            }
            if (!s.table_started) [[unlikely]] {
                // The first code of a table stands for a single byte.
                if (code >= 256) return corrupt(s);
                s.previous_start = s.base + s.end;
                t.window[s.end++] = uint8_t(code);
                s.oldcode = code;
                s.finchar = uint8_t(code);
                s.table_started = true;
            } else if (!take_code(s, t, code)) {
                return corrupt(s);
            }
        }
    }
    state_ = s;
    return Status::output_full;
}

LzwDecoder::Status LzwDecoder::corrupt(const State &s) {
    state_ = s;
    corrupt_ = true;
    return Status::corrupt;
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
