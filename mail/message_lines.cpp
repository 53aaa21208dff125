// Reading a message's lines through the reader its file keeps.
#include "mail/message_lines.h"

namespace mail {

message_lines::message_lines(const message_record &m)
    : reader_(message_reader(m)), total_(m.lines), left_(reader_ ? m.lines : 0) {}

void message_lines::after(const line_piece &piece) {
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
