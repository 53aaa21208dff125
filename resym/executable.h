// The DOS executable header and the names resym derives from the
// executable's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace resym {

constexpr std::size_t kExecutableHeaderSize = 28;

// The image length recorded in a header (pages of 512 bytes, the last one
// holding the last-page count when that is not 0); false when the header
// does not begin with the signature "MZ".
bool image_length_of(const std::uint8_t (&header)[kExecutableHeaderSize], long &length);

// The map file name for an executable named NAME.EXE (any case): NAME.map.
// False when the name does not end in ".exe".
bool default_map_name(std::string_view executable, std::string &map_name);

// The module name: the executable's base name without its extension.
std::string_view module_name(const char *executable);

} // namespace resym
