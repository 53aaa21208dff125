// The window of a line reader: unread bytes move to its front before more
// are read, so a line that fits is always handed out whole.
#include "mail/line_reader.h"

#include <cstring>

namespace mail {

bool line_piece::is_empty_line() const { return starts_line && (text == "\n" || text == "\r\n"); }

bool line_piece::begins_with(std::string_view prefix) const {
    return starts_line && text.substr(0, prefix.size()) == prefix;
}

line_reader::line_reader(std::FILE *stream, long offset)
    : stream_(stream), window_(new char[WINDOW]), window_offset_(offset) {}

void line_reader::seek(long offset) {
    at_end_ = false;
    failed_ = false;
    line_start_ = true;
    if (offset >= window_offset_ && offset <= window_offset_ + static_cast<long>(end_)) {
        start_ = static_cast<std::size_t>(offset - window_offset_);
        return;
    }
    window_offset_ = offset;
    start_ = end_ = 0;
}

// Moves the unread bytes to the front and reads as many as fit after them;
// false when nothing more came.
bool line_reader::fill() {
    if (at_end_)
        return false;
    std::size_t kept = end_ - start_;
    if (start_ != 0)
        std::memmove(window_.get(), window_.get() + start_, kept);
    window_offset_ += static_cast<long>(start_);
    start_ = 0;
    end_ = kept;
    std::size_t wanted = WINDOW - kept;
    if (std::fseek(stream_, window_offset_ + static_cast<long>(end_), SEEK_SET) != 0) {
        at_end_ = failed_ = true;
        return false;
    }
    std::size_t got = std::fread(window_.get() + end_, 1, wanted, stream_);
    end_ += got;
    if (got < wanted) {
        at_end_ = true;
        failed_ = std::ferror(stream_) != 0;
    }
    return got > 0;
}

// Looks one byte ahead without touching the window, whose bytes the caller
// may still be using.
bool line_reader::input_ended() {
    if (!at_end_) {
        if (std::fseek(stream_, window_offset_ + static_cast<long>(end_), SEEK_SET) != 0) {
            at_end_ = failed_ = true;
            return true;
        }
        int c = std::getc(stream_);
        if (c == EOF) {
            at_end_ = true;
            failed_ = std::ferror(stream_) != 0;
        } else {
            std::ungetc(c, stream_);
        }
    }
    return at_end_;
}

bool line_reader::next_piece(line_piece &piece) {
    if (start_ == end_ && !fill())
        return false;
    const char *newline = static_cast<const char *>(std::memchr(window_.get() + start_, '\n', end_ - start_));
    // A line's first piece is as long as the window allows.
    while (newline == nullptr && line_start_ && end_ - start_ < WINDOW && !at_end_) {
        std::size_t looked = end_ - start_;
        if (!fill())
            break;
        newline = static_cast<const char *>(std::memchr(window_.get() + looked, '\n', end_ - looked));
    }
    std::size_t length = newline ? static_cast<std::size_t>(newline + 1 - (window_.get() + start_)) : end_ - start_;
    piece.text = std::string_view(window_.get() + start_, length);
    piece.starts_line = line_start_;
    start_ += length;
    piece.ends_line = newline != nullptr || (start_ == end_ && input_ended());
    line_start_ = piece.ends_line;
    return true;
}

bool line_reader::next_lines(unsigned long &lines, line_piece &piece) {
    if (lines == 0 || (start_ == end_ && !fill()))
        return false;
    const char *begin = window_.get() + start_;
    const char *end = window_.get() + end_;
    const char *at = begin;
    bool starts = line_start_;
    while (lines > 0 && at < end) {
        const char *newline = static_cast<const char *>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
        if (newline == nullptr) {
            at = end;
            break;
        }
        at = newline + 1;
        --lines;
        line_start_ = true;
    }
    std::size_t length = static_cast<std::size_t>(at - begin);
    piece.text = std::string_view(begin, length);
    piece.starts_line = starts;
    start_ += length;
    bool mid_line = begin[length - 1] != '\n';
    piece.ends_line = !mid_line || input_ended();
    if (mid_line) {
        line_start_ = piece.ends_line;
        if (piece.ends_line && lines > 0)
            --lines;
    }
    return true;
}

} // namespace mail
