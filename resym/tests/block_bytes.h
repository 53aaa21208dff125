// The bytes the tests expect: executables with a chosen header, and symbol
// blocks written out field by field from the records they should hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace resym_test {

inline std::string le16(unsigned value) { return {char(value & 0xFF), char((value >> 8) & 0xFF)}; }

inline std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

inline std::string counted(std::string_view text) { return char(text.size()) + std::string(text); }

// The 16-byte block header for an image of `image_length` bytes.
inline std::string block_header(std::uint32_t image_length) {
    return le32(image_length + 16) + std::string(12, '\0');
}

// The module record and the fixed record 2 that follows it.
inline std::string module_records(std::string_view name) { return "\x03" + counted(name) + "\x02" + le16(0); }

inline std::string public_record(std::string_view name, unsigned segment, unsigned offset, bool absolute = false) {
    return std::string(1, absolute ? '\x84' : '\x04') + counted(name) + le16(segment) + le16(offset);
}

inline std::string line_record(unsigned line, unsigned segment, unsigned offset) {
    return "\x06" + le16(line) + le16(segment) + le16(offset);
}

const std::string kEndRecord = "\x07";

// An executable of `size` bytes whose header records `pages` pages and
// `last_page` bytes in the last one; the rest is filler.
inline std::string executable(unsigned pages, unsigned last_page, std::size_t size) {
    std::string bytes = "MZ" + le16(last_page) + le16(pages);
    bytes.resize(size, '\0');
    for (std::size_t i = 28; i < size; i++) bytes[i] = char(i * 7);
    return bytes;
}

const std::string kPublicsTitle = "  Address         Publics by Value\n";

} // namespace resym_test
