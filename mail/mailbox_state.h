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

// A 64-bit checksum of a stream of bytes, the same whatever pieces they
// come in; four lanes of 8-byte words, so that a gigabyte costs a fraction
// of a second.
class content_checksum {
public:
    void add(const char *bytes, std::size_t length);
    uint64_t value() const;

private:
    void add_stripe(const unsigned char *stripe);

    static constexpr std::size_t STRIPE = 32;
    uint64_t lanes_[4] = {0x60ea27eeadc0b5d6ull, 0xc2b2ae3d27d4eb4full, 0, 0x61c8864e7a143579ull};
    unsigned char pending_[STRIPE] = {};
    std::size_t pending_size_ = 0;
    uint64_t total_ = 0;
};

} // namespace mail
