// Fuzzes the map-file reader: any bytes as a map file.  The block it builds
// must walk cleanly record by record, as a debugger would read it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "resym/map_file.h"
#include "resym/symbol_block.h"

namespace {

// The size of the record starting at `at`, or 0 when it is malformed.
std::size_t record_size(const std::uint8_t *bytes, std::size_t size, std::size_t at) {
    switch (bytes[at]) {
    case resym::RECORD_MODULE: return at + 1 < size ? 2 + bytes[at + 1] : 0;
    case resym::RECORD_FIXED: return 3;
    case resym::RECORD_PUBLIC:
    case resym::RECORD_PUBLIC | resym::ABSOLUTE_FLAG: return at + 1 < size ? 2 + bytes[at + 1] + 4 : 0;
    case resym::RECORD_LINE: return 7;
    case resym::RECORD_END: return 1;
    default: return 0;
    }
}

void check_block(const resym::symbol_block &block) {
    const std::uint8_t *bytes = block.data();
    std::size_t at = resym::kHeaderSize;
    while (at < block.size()) {
        std::size_t length = record_size(bytes, block.size(), at);
        if (length == 0 || at + length > block.size()) __builtin_trap();
        at += length;
    }
    if (at != block.size() || bytes[at - 1] != resym::RECORD_END) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static std::FILE *errors = std::fopen("/dev/null", "w");
    resym::symbol_block block;
    block.set_header(0x1234);
    block.add_module("fuzz");
    block.add_fixed_record();
    int result = resym::read_map(std::string_view(reinterpret_cast<const char *>(data), size), block, errors);
    block.add_end();
    if (result != resym::SECTION_WELL_FORMED && result != resym::SECTION_FAILED) __builtin_trap();
    if (!block.out_of_memory()) check_block(block);
    return 0;
}
