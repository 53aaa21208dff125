// The command line being interpreted, and the word splitter handlers use to
// take their words from it.  Owned by the core (command_line.cpp).
//
// Words are separated by blanks, tabs and newlines; there is no quoting.
#pragma once

namespace mail {

// Makes `text` the current line; nothing of it has been taken yet.
void begin_command_line(const char *text);

// The next word of the current line, or null at its end.  The text stays
// valid until the next command line begins: a handler that runs other
// commands (source) copies its words first.
char *next_word();

// The part of the current line not yet split into words (from the position
// after the last word taken; leading blanks included).
const char *rest_of_line();

// True when a word is left on the line.
bool rest_has_word();

// Splits the rest of the line into words: a null-ended vector, valid until
// the next command line begins.
char **remaining_words();

// The number of words in a null-ended vector.
int count_words(char *const *words);

} // namespace mail
