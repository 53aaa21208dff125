// Expands a front-coded word list: records of a count byte and the text of
// a line up to a line feed; the line is the first count bytes of the
// previous line followed by the text.  Bytes in, finished lines out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace uncompress {

class WordListExpander {
public:
    static constexpr size_t line_capacity = 1024;   // characters beyond are dropped

    // Takes the next decoded bytes and appends every line they complete,
    // each followed by "\n", to `lines`.  A line the data leaves unfinished
    // is never written.
    void feed(const uint8_t *data, size_t size, std::string &lines);

private:
    bool reading_text_ = false;
    uint8_t line_[line_capacity] = {};
    size_t line_length_ = 0;
    // The previous line, followed by zero bytes up to the capacity, so a
    // count beyond its length takes zero bytes as the starting buffer does.
    uint8_t previous_[line_capacity] = {};
    size_t previous_length_ = 0;

    void start_line(uint8_t count);
    void finish_line(std::string &lines);
};

} // namespace uncompress
