// Reading the DOS process image at start-up: the environment block, the
// command tail and the argument list built from them.
#pragma once

#include <cstddef>

namespace rt::startup {

// The leading '~' argument entries of an environment block and where the
// ordinary strings begin.
struct environment_scan {
    std::size_t argument_count;
    std::size_t start;          // offset of the first string not beginning with '~'
};
environment_scan scan_environment(const char *block);

// The 16-bit count after the block's terminating empty string, and the
// program path that follows it.
unsigned environment_count_word(const char *block);
const char *environment_program_path(const char *block);

// True when the byte after the tail's carriage return is a line feed.
bool has_convention_marker(const unsigned char *tail);

// An argument list being written into the argument area; writes past the
// end are dropped and remembered in `overflow`.
struct argument_writer {
    char *area;
    std::size_t size;
    std::size_t used = 0;
    bool overflow = false;
    void put(char c);
    void put(const char *text);
};

// Appends one '*' entry per word of the tail, with the quoting and escaping
// that make the words literal for the expansion program; returns the
// special-character count.
unsigned parse_command_tail(const unsigned char *tail, argument_writer &list);

// The offset just after the list's terminating empty string, or 0 when
// there is none inside the area.
std::size_t list_end(const char *area, std::size_t size);

// Runs the expansion program on the argument area.  0, or the error number
// of the failed run (the DOS error, or the program's non-zero return code).
int run_expansion_program(char *area);

// The environment start of the current image (taken again after a change of image).
const char *environment_strings();

} // namespace rt::startup
