// The map file as a sequence of lines.
#pragma once

#include <string_view>

namespace resym {

struct map_line {
    std::string_view text;   // without the newline and a carriage return before it
    bool has_newline = false;
};

// Splits text into lines at '\n'.  A carriage return just before the
// newline is dropped (map files written on DOS); any other carriage return
// stays part of the line.
class line_cursor {
  public:
    explicit line_cursor(std::string_view text) : rest_(text) {}
    // The next line; false at the end of the text.
    bool next(map_line &line);

  private:
    std::string_view rest_;
};

// An empty line: a lone newline, or a single character without a newline
// at the very end of the file.
bool is_empty_line(const map_line &line);

} // namespace resym
