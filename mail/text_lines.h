// Reading the lines of mail files and command input.  Owned by the core.
//
// A line is everything up to and including its newline, however long; the
// last line of a file may lack the newline.  A line that is only "\n" or
// "\r\n" is an empty line (the separator between header and body).
#pragma once

#include <cstdio>
#include <string>

namespace mail {

// Reads the next line into `line` (replacing it); false at the end of input
// with nothing read.  An interrupt ends a very long line early.
bool read_text_line(std::FILE *stream, std::string &line);

// "\n" or "\r\n".
bool is_empty_line(const std::string &line);

// The line begins with `prefix`.
bool begins_with(const std::string &line, const char *prefix);

} // namespace mail
