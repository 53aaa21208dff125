/*
 * Builds the symbol block in a single heap buffer that grows on demand. The add methods write a
 * type byte and then their fields through the put methods, which ask make_room before storing. The
 * first failed allocation sets out_of_memory_ for good and later bytes are dropped, so a caller
 * can add everything and check once at the end.
 */
#include "resym/symbol_block.h"

#include <cstdlib>
#include <cstring>

namespace resym {

symbol_block::symbol_block() {
    bytes_ = static_cast<std::uint8_t *>(std::malloc(kInitialCapacity));
    if (!bytes_) {
        out_of_memory_ = true;
        return;
    }
    capacity_ = kInitialCapacity;
    std::memset(bytes_, 0, kHeaderSize);
    size_ = kHeaderSize;
}

symbol_block::~symbol_block() { std::free(bytes_); }

bool symbol_block::make_room(std::size_t count) {
    if (out_of_memory_) return false;
    if (capacity_ - size_ >= count) return true;
    // Adding count to the doubled capacity makes one step enough for any request: one byte more
    // than 30720 gives 61441.
    std::size_t wanted = capacity_ * 2 + count;
    auto *grown = static_cast<std::uint8_t *>(std::realloc(bytes_, wanted));
    // A failed realloc leaves the old buffer allocated, so bytes_ keeps it for the destructor to
    // free.
    if (!grown) {
        out_of_memory_ = true;
        return false;
    }
    bytes_ = grown;
    capacity_ = wanted;
    return true;
}

void symbol_block::put_byte(std::uint8_t value) {
    if (make_room(1)) bytes_[size_++] = value;
}

void symbol_block::put_word(std::uint16_t value) {
    put_byte(std::uint8_t(value & 0xFF));
    put_byte(std::uint8_t(value >> 8));
}

void symbol_block::put_counted(std::string_view text) {
    if (text.size() > kMaxCountedLength) text = text.substr(0, kMaxCountedLength);
    put_byte(std::uint8_t(text.size()));
    if (text.empty() || !make_room(text.size())) return;
    std::memcpy(bytes_ + size_, text.data(), text.size());
    size_ += text.size();
}

void symbol_block::set_header(std::uint32_t image_length) {
    if (!bytes_) return;
    // An image of 100 bytes gives 116, stored low byte first as 74 00 00 00.
    std::uint32_t first_record = image_length + kHeaderSize;
    for (int i = 0; i < 4; i++) bytes_[i] = std::uint8_t(first_record >> (8 * i));
    std::memset(bytes_ + 4, 0, kHeaderSize - 4);
}

void symbol_block::add_module(std::string_view name) {
    put_byte(RECORD_MODULE);
    put_counted(name);
}

void symbol_block::add_fixed_record() {
    put_byte(RECORD_FIXED);
    put_word(0);
}

void symbol_block::add_public(bool absolute, std::string_view name, std::uint16_t segment,
                              std::uint16_t offset) {
    put_byte(absolute ? RECORD_PUBLIC | ABSOLUTE_FLAG : RECORD_PUBLIC);
    put_counted(name);
    put_word(segment);
    put_word(offset);
}

void symbol_block::add_line(std::uint16_t line, std::uint16_t segment, std::uint16_t offset) {
    put_byte(RECORD_LINE);
    put_word(line);
    put_word(segment);
    put_word(offset);
}

void symbol_block::add_end() { put_byte(RECORD_END); }

} // namespace resym
