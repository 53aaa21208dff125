/*
 * Alternates between two states, told apart by reading_text_: one byte taken as a count, then text
 * up to a line feed. feed drives both, calling start_line to seed the line from the previous one
 * and finish_line to emit it and keep it for the next. The unfinished line stays in the object, so
 * a record may span calls.
 */
#include "uncompress/word_list.h"

#include <algorithm>
#include <cstring>

namespace uncompress {

void WordListExpander::start_line(uint8_t count) {
    std::memcpy(line_, previous_, count);   // a count byte never exceeds the capacity
    line_length_ = count;
    reading_text_ = true;
}

void WordListExpander::finish_line(std::string &lines) {
    lines.append(reinterpret_cast<const char *>(line_), line_length_);
    lines += '\n';
    std::memcpy(previous_, line_, line_length_);
    // Only the tail of a longer line needs clearing: after 6 characters and then 2, bytes 2 to 5.
    if (previous_length_ > line_length_) std::memset(previous_ + line_length_, 0, previous_length_ - line_length_);
    previous_length_ = line_length_;
    reading_text_ = false;
}

void WordListExpander::feed(const uint8_t *data, size_t size, std::string &lines) {
    const uint8_t *end = data + size;
    while (data < end) {
        if (!reading_text_) {
            start_line(*data++);
            continue;
        }
        const uint8_t *newline = static_cast<const uint8_t *>(std::memchr(data, '\n', size_t(end - data)));
        const uint8_t *text_end = newline ? newline : end;
        size_t room = line_capacity - line_length_;
        size_t n = std::min(room, size_t(text_end - data));
        std::memcpy(line_ + line_length_, data, n);
        line_length_ += n;
        // Skips the dropped characters too, so a full line still reaches its line feed.
        data = text_end;
        if (newline) {
            data++;
            finish_line(lines);
        }
    }
}

} // namespace uncompress
