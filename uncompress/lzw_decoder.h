// The LZW decoder of compressed (.Z) streams: bytes in, bytes out,
// resumable at any byte of input or output, and bounded on any input.
//
// Codes come in groups of n_bits bytes (eight codes) packed least
// significant bit first; a group ends early when the code width grows or
// the table is cleared, and the rest of it is skipped.  Each string is
// written straight into the output when it fits there, otherwise into the
// pending buffer, which holds the longest string the table can describe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace uncompress {

inline constexpr uint8_t compressed_magic[2] = {0x1F, 0x9D};
inline constexpr size_t stream_header_size = 3;
inline constexpr int max_bits = 14;          // the widest codes this decoder takes

struct StreamHeader {
    int maxbits = 0;          // flags bits 0-4
    bool block_mode = false;  // flags bit 7: code 256 clears the table
};

enum class HeaderStatus { valid, not_compressed, too_many_bits };

HeaderStatus parse_header(const uint8_t *data, size_t size, StreamHeader &header);

class LzwDecoder {
public:
    explicit LzwDecoder(StreamHeader header);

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
    enum : int { code_needs_input = -1, code_end_of_data = -2 };

    const int maxbits_;
    const bool block_mode_;
    const unsigned maxmaxcode_;       // 1 << maxbits: the table size of the format
    const unsigned table_size_;       // entries allocated: never below 9-bit codes
    std::unique_ptr<uint16_t[]> prefix_;
    std::unique_ptr<uint8_t[]> suffix_;
    std::unique_ptr<uint16_t[]> length_;   // length of each entry's string
    std::unique_ptr<uint8_t[]> pending_;   // a string that did not fit the output
    size_t pending_begin_ = 0, pending_end_ = 0;

    int n_bits_ = initial_bits;
    unsigned maxcode_ = (1u << initial_bits) - 1;
    unsigned free_ent_;
    bool clear_pending_ = false;
    bool table_started_ = false;      // a first code has been taken since start or clear
    unsigned oldcode_ = 0;
    uint8_t finchar_ = 0;
    bool finished_ = false;
    bool corrupt_ = false;

    uint8_t group_[group_capacity] = {};
    int group_bits_ = 0;              // usable bit positions of the group
    int offset_ = 0;                  // bit offset of the next code

    int next_code(const uint8_t *&in, const uint8_t *end, bool input_ends);
    bool load_group(const uint8_t *&in, const uint8_t *end, bool input_ends, bool &ended);
    // Handles a code read after the table's first; false when it is corrupt.
    bool take_code(unsigned code, uint8_t *&out, uint8_t *out_end);
    void clear_table();
    unsigned string_length(unsigned code) const { return length_[code]; }
};

} // namespace uncompress
