#include "unhuff/packed_header.h"

#include <cstring>

namespace unhuff {

namespace {

// Walks the levels as the decoder will: every level has twice as many nodes
// as the level above has internal nodes, leaves take some of them, and the
// deepest level must consist of leaves only.  Anything else would send the
// decoder past the level table or leave bit patterns that mean nothing.
// Every internal node has a leaf below it, so a level with more internal
// nodes than there are leaves in all cannot end complete; stopping there
// also keeps the count from wrapping round to a false 0 on a deep tree.
bool tree_is_complete(const PackedHeader &header) {
    if (header.maxlev < 1) return false;
    unsigned internal = 1;   // the root
    for (int level = 1; level <= header.maxlev; level++) {
        unsigned nodes = internal * 2;
        if (header.leaves[level] > nodes) return false;
        internal = nodes - header.leaves[level];
        if (internal > unsigned(max_characters + 1)) return false;
    }
    return internal == 0;
}

} // namespace

HeaderStatus parse_header(const uint8_t *data, size_t size, PackedHeader &header, size_t &length) {
    header = PackedHeader();
    if (size < fixed_header_size || std::memcmp(data, packed_magic, 2) != 0) return HeaderStatus::not_packed;
    header.size = uint32_t(data[2]) << 24 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 8 | data[5];
    header.maxlev = data[6];
    size_t at = fixed_header_size;

    if (size - at < size_t(header.maxlev)) return HeaderStatus::tree_truncated;
    int stored_sum = 0;
    for (int level = 1; level <= header.maxlev; level++) {
        header.leaves[level] = data[at++];
        stored_sum += header.leaves[level];
    }
    int characters = 1 + stored_sum;
    if (characters > max_characters) return HeaderStatus::tree_invalid;

    if (size - at < size_t(characters)) return HeaderStatus::tree_truncated;
    std::memcpy(header.characters, data + at, size_t(characters));
    at += size_t(characters);
    header.character_count = characters;

    if (header.maxlev > 0) header.leaves[header.maxlev] += 2;
    if (!tree_is_complete(header)) return HeaderStatus::tree_invalid;
    length = at;
    return HeaderStatus::valid;
}

const char *header_status_text(HeaderStatus status) {
    switch (status) {
    case HeaderStatus::valid: return "";
    case HeaderStatus::not_packed: return "not a packed file";
    case HeaderStatus::tree_truncated: return "decoding tree truncated";
    case HeaderStatus::tree_invalid: return "invalid decoding tree";
    }
    return "";
}

} // namespace unhuff
