// What the mailbox reader learned about the loaded file, for quit_mailbox:
// how much of it was loaded, a checksum of those bytes (to notice another
// program rewriting it), and the bytes before the first message.
// Internal to the core (mailbox_reader.cpp fills it, mailbox_quit.cpp reads it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace mail {

struct loaded_file_facts {
    long size = 0;            // bytes loaded
    long preamble_size = 0;   // bytes before the first "From " line
    uint64_t checksum = 0;    // of the loaded bytes
};

loaded_file_facts &loaded_facts();

// 64-bit FNV-1a, continued from `hash` (start with CHECKSUM_START).
constexpr uint64_t CHECKSUM_START = 14695981039346656037ull;
uint64_t checksum_bytes(uint64_t hash, const char *bytes, std::size_t length);

} // namespace mail
