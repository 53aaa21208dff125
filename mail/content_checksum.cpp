// The checksum of loaded mailbox bytes: the rounds of a well-known 64-bit
// word hash (multiply, rotate, multiply) on four independent lanes, so the
// processor works on all four at once.
#include <cstring>

#include "mail/mailbox_state.h"

namespace mail {

namespace {

constexpr uint64_t PRIME_1 = 0x9e3779b185ebca87ull;
constexpr uint64_t PRIME_2 = 0xc2b2ae3d27d4eb4full;
constexpr uint64_t PRIME_3 = 0x165667b19e3779f9ull;

uint64_t rotate_left(uint64_t value, int bits) { return (value << bits) | (value >> (64 - bits)); }

uint64_t round(uint64_t lane, uint64_t word) { return rotate_left(lane + word * PRIME_2, 31) * PRIME_1; }

uint64_t word_at(const unsigned char *bytes) {
    uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

} // namespace

void content_checksum::add_stripe(const unsigned char *stripe) {
    for (int lane = 0; lane < 4; ++lane)
        lanes_[lane] = round(lanes_[lane], word_at(stripe + 8 * lane));
}

void content_checksum::add(const char *bytes, std::size_t length) {
    const auto *at = reinterpret_cast<const unsigned char *>(bytes);
    total_ += length;
    if (pending_size_ != 0) {
        std::size_t taken = STRIPE - pending_size_ < length ? STRIPE - pending_size_ : length;
        std::memcpy(pending_ + pending_size_, at, taken);
        pending_size_ += taken;
        at += taken;
        length -= taken;
        if (pending_size_ < STRIPE)
            return;
        add_stripe(pending_);
        pending_size_ = 0;
    }
    for (; length >= STRIPE; at += STRIPE, length -= STRIPE)
        add_stripe(at);
    std::memcpy(pending_, at, length);
    pending_size_ = length;
}

uint64_t content_checksum::value() const {
    uint64_t hash = total_ * PRIME_3;
    for (uint64_t lane : lanes_)
        hash = (hash ^ round(0, lane)) * PRIME_1 + PRIME_3;
    for (std::size_t i = 0; i < pending_size_; ++i)
        hash = rotate_left(hash ^ (pending_[i] * PRIME_3), 11) * PRIME_1;
    return hash ^ (hash >> 29);
}

} // namespace mail
