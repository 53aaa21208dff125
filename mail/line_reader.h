// Reading mail files in pieces of bounded size.  Owned by the core.
//
// A line is everything up to and including its newline, however long (the
// last line of a file may lack the newline).  A reader hands a line out
// whole when it fits in its window, else in window-sized pieces, so memory
// never grows with a line's length.  The first piece of a line always holds
// the line's first min(length, WINDOW) bytes: a look at how a line begins
// ("From ", "Subject: ", a header field's name) needs nothing more.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

namespace mail {

struct line_piece {
    std::string_view text;
    bool starts_line = false;   // the first piece of its line
    bool ends_line = false;     // its line ends here: a newline, or the end of the input
    // The line is "\n" or "\r\n" (the separator between header and body).
    bool is_empty_line() const;
    bool begins_with(std::string_view prefix) const;
};

class line_reader {
public:
    static constexpr std::size_t WINDOW = 65536;

    // Reads the stream from `offset` on.  Others may read and position the
    // stream between calls: every read of the reader positions it first.
    line_reader(std::FILE *stream, long offset);

    // Goes on reading from `offset`, at the start of a line; the window is
    // kept when it holds that place (the file's earlier bytes never change
    // while it is read, though more may be appended).
    void seek(long offset);

    // The next piece of the current line; false at the end of the input.
    // Its text is valid until the next call.
    bool next_piece(line_piece &piece);

    // As many whole lines as the window holds, at most `lines` (the last
    // piece of a line counting for its line), taken off `lines`: the way
    // to copy text by lines without looking at each.  False at the end of
    // the input.
    bool next_lines(unsigned long &lines, line_piece &piece);

    // A read failed (as opposed to the input simply ending).
    bool failed() const { return failed_; }

private:
    bool fill();
    bool input_ended();

    std::FILE *stream_;
    std::unique_ptr<char[]> window_;
    long window_offset_;   // of the window's first byte in the file
    std::size_t start_ = 0, end_ = 0;
    bool line_start_ = true;
    bool at_end_ = false, failed_ = false;
};

} // namespace mail
