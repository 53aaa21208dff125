// The LZW decoder of compressed (.Z) streams: bytes in, bytes out,
// resumable at any byte of input or output, and bounded on any input.
//
// Codes come in groups of n_bits bytes (eight codes) packed least
// significant bit first; a group ends early when the code width grows or
// the table is cleared, and the rest of it is skipped.
//
// Strings are written into an output window.  Every entry's string is a
// copy of earlier output (the previous string followed by the first byte of
// the next), so each entry keeps where that copy lies and a string is one
// copy from the window; only strings whose copy has left the window are
// assembled from the prefix and suffix tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace uncompress {

inline constexpr uint8_t compressed_magic[2] = {0x1F, 0x9D};
inline constexpr size_t stream_header_size = 3;
inline constexpr int max_bits = 16;          // the widest codes this decoder takes

struct StreamHeader {
    int maxbits = 0;          // flags bits 0-4
    bool block_mode = false;  // flags bit 7: code 256 clears the table
};

enum class HeaderStatus { valid, not_compressed, too_many_bits };

HeaderStatus parse_header(const uint8_t *data, size_t size, StreamHeader &header);

class LzwDecoder {
public:
    static constexpr size_t default_window_size = size_t(1) << 21;

    // The window is at least 32 times the table (a group of longest
    // strings, what waits to be handed out, and history to spare); a small
    // one suits tests that want it to slide.
    explicit LzwDecoder(StreamHeader header, size_t window_size = default_window_size);

    // Allocates the tables; false when memory is short.
    bool allocate();

    enum class Status {
        need_input,    // every whole group of the input is used; call again with more
        output_full,   // call again with output space
        finished,      // the data has ended
        corrupt,       // a code that no table entry or string stands for
    };
    struct Result {
        size_t consumed;
        size_t produced;
        Status status;
    };

    // Decodes from `input` into `output`.  A code group is taken only when
    // all of it is there, unless `input_ends` says no more input follows:
    // then the last bytes form a short group.  Pass the unconsumed rest of
    // the input again, followed by new input, on the next call.
    Result decode(const uint8_t *input, size_t input_size, bool input_ends, uint8_t *output, size_t output_size);

private:
    static constexpr int initial_bits = 9;
    static constexpr unsigned clear_code = 256;
    static constexpr size_t group_capacity = max_bits + 4;   // room for a 4-byte load
    static constexpr long full_group_read = 16 + 2;          // input a full group is split from
    enum : int { code_needs_input = -1, code_end_of_data = -2 };

    // What changes from code to code.  The decoding loop works on a copy in
    // locals, since stores into the window could alias every member.
    struct State {
        size_t end = 0;                  // window index of the next output byte
        uint64_t base = 0;               // stream offset of window_[0]
        uint64_t previous_start = 0;     // stream offset of the previous string
        unsigned free_ent = 0;
        unsigned oldcode = 0;
        unsigned maxcode = (1u << initial_bits) - 1;
        int n_bits = initial_bits;
        int next = 0;                    // index of the next code of the group
        int count = 0;                   // codes in the group
        uint8_t finchar = 0;
        bool clear_pending = false;
        bool table_started = false;      // a first code has been taken since start or clear
    };

    const int maxbits_;
    const bool block_mode_;
    const unsigned maxmaxcode_;       // 1 << maxbits: the table size of the format
    const unsigned table_size_;       // entries allocated: never below 9-bit codes
    const size_t window_size_;
    const size_t window_history_;     // kept when the window slides: an eighth
    // Per entry: prefix code << 8 | suffix byte.
    std::unique_ptr<uint32_t[]> link_;
    // Per entry in one word, for one memory access: the string's length
    // (bits 48-63), its first byte (bits 40-47) and the stream offset of a
    // copy of it (bits 0-39).  Offsets beyond 2^40 do not fit: such copies
    // are never found in the window and come from the prefix chain.
    std::unique_ptr<uint64_t[]> copy_;
    static constexpr int length_shift = 48;
    static constexpr int first_shift = 40;
    static constexpr uint64_t offset_mask = (uint64_t(1) << first_shift) - 1;
    std::unique_ptr<uint8_t[]> window_;
    uint8_t group_[group_capacity] = {};
    uint16_t codes_[8] = {};          // the codes of the current group
    State state_;
    size_t delivered_ = 0;            // window bytes handed out so far
    bool finished_ = false;
    bool corrupt_ = false;

    // Decodes codes into the window until it holds `wanted` bytes not yet
    // handed out, the input runs short, or the data ends.
    Status produce(const uint8_t *&in, const uint8_t *end, bool input_ends, size_t wanted);
    // Takes the codes that lie wholly within the first `usable_bits` bits.
    void split_group(const uint8_t *bytes, int usable_bits, int n_bits);
    // Starts a new group (growing or resetting the width first) and takes
    // its first code; or code_needs_input, code_end_of_data.
    int next_group_code(const uint8_t *&in, const uint8_t *end, bool input_ends);
    bool load_group(const uint8_t *&in, const uint8_t *end, bool input_ends, bool &ended);
    // The tables and limits, copied into locals by the decoding loop.
    struct Tables {
        uint8_t *window;
        uint64_t *copy;
        uint32_t *link;
        unsigned maxmaxcode;
        unsigned table_size;
    };
    // Handles a code read after the table's first; false when it is corrupt.
    static bool take_code(State &s, const Tables &t, unsigned code);
    static bool take_new_code(State &s, const Tables &t, unsigned code);
    static void add_entry(State &s, const Tables &t, uint64_t here, uint8_t first);
    Status corrupt(const State &s);
    // Room kept behind the window's end: one group of eight longest strings.
    size_t group_room() const { return 8 * size_t(table_size_) + 16; }
    static void walk_string(const uint32_t *link, unsigned code, uint8_t *dest, unsigned length);
    size_t make_room();
    void deliver(uint8_t *&out, uint8_t *out_end);
};

} // namespace uncompress
