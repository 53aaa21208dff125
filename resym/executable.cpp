/*
 * Works out the image length from the bytes of a DOS header, and the map file and module names by
 * cutting the extension off the executable's name.
 */
#include "resym/executable.h"

#include "runtime/paths.h"

namespace resym {

namespace {

constexpr long kPageSize = 512;
constexpr std::string_view kExecutableSuffix = ".exe";
constexpr std::string_view kMapSuffix = ".map";

// Low byte first: 0x34 0x12 gives 0x1234, whatever the byte order of the host.
unsigned word_at(const std::uint8_t *bytes) { return unsigned(bytes[0]) | unsigned(bytes[1]) << 8; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Only text is lowered, so suffix must be given in lower case.
bool ends_with_ignoring_case(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    text.remove_prefix(text.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); i++)
        if (lower(text[i]) != suffix[i]) return false;
    return true;
}

} // namespace

bool image_length_of(const std::uint8_t (&header)[kExecutableHeaderSize], long &length) {
    if (header[0] != 'M' || header[1] != 'Z') return false;
    long last_page = long(word_at(header + 2));
    long pages = long(word_at(header + 4));
    length = pages * kPageSize;
    // A partly filled last page replaces a full one: 3 pages with 100 bytes in the last give 1536
    // + 100 - 512 = 1124.
    if (last_page != 0) length += last_page - kPageSize;
    return true;
}

bool default_map_name(std::string_view executable, std::string &map_name) {
    if (!ends_with_ignoring_case(executable, kExecutableSuffix)) return false;
    map_name.assign(executable.substr(0, executable.size() - kExecutableSuffix.size()));
    map_name += kMapSuffix;
    return true;
}

std::string_view module_name(const char *executable) {
    std::string_view base = rt::base_name(executable);
    // Cuts at the last dot, so "a.b.exe" gives "a.b"; without a dot, rfind gives npos and the
    // whole name stays.
    return base.substr(0, base.rfind('.'));
}

} // namespace resym
