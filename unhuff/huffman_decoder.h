// Decodes the code bits of a packed file: bytes in, bytes out, resumable at
// any byte of input and any byte of output.
//
// Short codes are decoded by one look-up in a table indexed by the next
// lookup_bits bits; longer codes finish with the level-by-level walk of the
// canonical tree.  The tree must have passed parse_header, which guarantees
// that the walk ends at a leaf by the deepest level.
#pragma once

#include <cstddef>
#include <cstdint>

#include "unhuff/packed_header.h"

namespace unhuff {

class HuffmanDecoder {
public:
    explicit HuffmanDecoder(const PackedHeader &header);

    struct Result {
        size_t consumed;    // input bytes taken (all of them unless finished or output full)
        size_t produced;    // bytes written to the output
    };

    // Decodes until the end-of-data code, the end of `input`, or until
    // `output` is full.  Call again with the rest of the input (or more of
    // it) to continue; a code may span calls.
    Result decode(const uint8_t *input, size_t input_size, uint8_t *output, size_t output_size);

    // The end-of-data code has been decoded.
    bool finished() const { return finished_; }

private:
    static constexpr int lookup_bits = 11;
    static constexpr uint32_t end_flag = 0x100;   // entry: the end-of-data code
    // A table entry: character in bits 0-7, end_flag, code length from bit 16;
    // length 0 means the code is longer than the table's index.
    uint32_t table_[1u << lookup_bits];
    int table_bits_;                              // min(maxlev, lookup_bits)

    int maxlev_;
    uint16_t internal_[max_levels + 1];           // internal nodes per level
    uint16_t first_character_[max_levels + 1];    // table index of the level's first leaf
    uint8_t characters_[max_characters];

    // The walk of a code longer than what the look-up has settled.
    int walk_level_ = 0;                          // 0: at the root
    unsigned walk_code_ = 0;

    uint64_t bits_ = 0;                           // pending bits, most significant first
    int bit_count_ = 0;
    bool finished_ = false;

    void build_table();
    // Returns the symbol (a character, or end_flag) once the walk reaches
    // a leaf, or -1 while it needs more bits than `bits_` holds.
    int walk(const uint8_t *&in, const uint8_t *end);
};

} // namespace unhuff
