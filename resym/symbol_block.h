// The symbol block appended to an executable: a 16-byte header and a run
// of records, all values little-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace resym {

enum record_type : std::uint8_t {
    RECORD_FIXED = 2,       // always follows the module record, with a zero word
    RECORD_MODULE = 3,      // counted module name
    RECORD_PUBLIC = 4,      // counted name, segment, offset
    RECORD_LINE = 6,        // line number, segment, offset
    RECORD_END = 7,
    ABSOLUTE_FLAG = 0x80,   // on RECORD_PUBLIC for an absolute symbol
};

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kInitialCapacity = 30720;
constexpr std::size_t kMaxCountedLength = 255;

// The block in memory.  It starts with room for 30720 bytes and grows as
// records need; when memory runs out it stops growing and says so, and the
// caller must not write it.
class symbol_block {
  public:
    symbol_block();
    ~symbol_block();
    symbol_block(const symbol_block &) = delete;
    symbol_block &operator=(const symbol_block &) = delete;

    // The 16-byte header: the file offset of the first record (the image
    // length + 16), then zeros.  Replaces whatever header was there.
    void set_header(std::uint32_t image_length);

    void add_module(std::string_view name);
    void add_fixed_record();
    void add_public(bool absolute, std::string_view name, std::uint16_t segment, std::uint16_t offset);
    void add_line(std::uint16_t line, std::uint16_t segment, std::uint16_t offset);
    void add_end();

    const std::uint8_t *data() const { return bytes_; }
    std::size_t size() const { return size_; }
    bool out_of_memory() const { return out_of_memory_; }

  private:
    bool make_room(std::size_t count);
    void put_byte(std::uint8_t value);
    void put_word(std::uint16_t value);
    // One length byte and at most 255 characters, so that the length byte
    // always tells where the next field begins.
    void put_counted(std::string_view text);

    std::uint8_t *bytes_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool out_of_memory_ = false;
};

} // namespace resym
