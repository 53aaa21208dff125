// The lines of one message, read in pieces of bounded size from wherever
// the message lives (the mailbox or the edited-message file).  Every part
// that shows, copies or scans a message reads it through this.  Owned by
// the core (message_lines.cpp).
#pragma once

#include "mail/line_reader.h"
#include "mail/message_table.h"

namespace mail {

class message_lines {
public:
    // Ready to read the message from its "From " line; nothing to read when
    // its file is not open.
    explicit message_lines(const message_record &m);

    // The next piece of the message; false after its last line, or at the
    // end of its file.  The text is valid until the next call.
    bool next_piece(line_piece &piece);

    // The rest of the message in pieces of many lines: for copying.
    bool next_block(line_piece &piece);

    // The number of the line the last piece belongs to (the "From " line is 1).
    unsigned long line_number() const { return line_; }

    // The message's file could not be read.
    bool failed() const { return reader_ == nullptr || reader_->failed(); }

    // The last piece read ended its line without a newline (the last line
    // of a file).
    bool ended_without_newline() const { return unended_; }

private:
    void after(line_piece &piece);

    line_reader *reader_;
    unsigned long total_;
    unsigned long left_;
    unsigned long bytes_left_;
    unsigned long line_ = 0;
    bool unended_ = false;
};

} // namespace mail
