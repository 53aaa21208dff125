// The header of a packed file: magic, unpacked size and the canonical
// decoding tree given as leaf counts per level and the leaf characters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace unhuff {

inline constexpr uint8_t packed_magic[2] = {0x1F, 0x1E};
inline constexpr size_t fixed_header_size = 7;     // magic, size, maxlev
inline constexpr int max_characters = 256;         // the character table
inline constexpr int max_levels = 255;             // maxlev is one byte

// The tree as the header declares it, with the deepest count already
// corrected to its true value.  Levels are numbered 1 to maxlev.
struct PackedHeader {
    uint32_t size = 0;                       // length of the unpacked data
    int maxlev = 0;                          // deepest level, the longest code
    uint16_t leaves[max_levels + 1] = {};    // leaves per level, index 1..maxlev
    int character_count = 0;                 // leaves minus the end-of-data code
    uint8_t characters[max_characters] = {};
};

enum class HeaderStatus {
    valid,
    not_packed,        // shorter than the fixed header, or wrong magic
    tree_truncated,    // level counts or characters cut short
    tree_invalid,      // more characters than the table holds, or counts that
                       // do not describe a complete tree
};

// Reads the header from the first bytes of a file.  `data` holds the whole
// file or at least a prefix longer than any header (518 bytes); a header
// that does not fit into `size` bytes is cut short.  On success `length` is
// the header's size in bytes: the code bits start there.
HeaderStatus parse_header(const uint8_t *data, size_t size, PackedHeader &header, size_t &length);

// The message the program prints for a status other than valid.
const char *header_status_text(HeaderStatus status);

} // namespace unhuff
