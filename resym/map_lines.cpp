/*
 * Hands out the map text line by line as views into the caller's buffer, copying nothing, so that
 * buffer must outlive the lines.
 */
#include "resym/map_lines.h"

namespace resym {

bool line_cursor::next(map_line &line) {
    if (rest_.empty()) return false;
    std::size_t newline = rest_.find('\n');
    line.has_newline = newline != std::string_view::npos;
    std::size_t length = line.has_newline ? newline : rest_.size();
    line.text = rest_.substr(0, length);
    rest_.remove_prefix(line.has_newline ? length + 1 : length);
    // An unterminated last line keeps its carriage return.
    if (line.has_newline && !line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
    return true;
}

bool is_empty_line(const map_line &line) {
    return line.has_newline ? line.text.empty() : line.text.size() == 1;
}

} // namespace resym
