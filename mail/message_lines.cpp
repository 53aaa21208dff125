// Reading a message's lines through the reader its file keeps.
#include "mail/message_lines.h"

namespace mail {

message_lines::message_lines(const message_record &m)
    : reader_(message_reader(m)), total_(m.lines), left_(reader_ ? m.lines : 0), bytes_left_(m.size) {}

// A message ends at its size too: when it was loaded while a program was
// still appending it, its last line has grown in the file since, and the
// rest is new mail (read from the file's loaded size on).
void message_lines::after(line_piece &piece) {
    if (piece.text.size() >= bytes_left_) {
        piece.text = piece.text.substr(0, bytes_left_);
        piece.ends_line = true;
        left_ = 0;
    }
    bytes_left_ -= piece.text.size();
    if (!piece.text.empty())
        unended_ = piece.text.back() != '\n';
}

bool message_lines::next_piece(line_piece &piece) {
    if (left_ == 0 || !reader_->next_piece(piece))
        return false;
    if (piece.starts_line)
        ++line_;
    if (piece.ends_line)
        --left_;
    after(piece);
    return true;
}

bool message_lines::next_block(line_piece &piece) {
    if (left_ == 0 || !reader_->next_lines(left_, piece))
        return false;
    line_ = total_ - left_ + (piece.ends_line ? 0 : 1);
    after(piece);
    return true;
}

} // namespace mail
