// The escape lines of the composer (by default "~x ..."): a table of
// handlers by the character after the escape character, and the operations
// they share with the sending side.  Owned by the sending side.
#pragma once

#include <string>
#include <string_view>

namespace mail {

enum escape_result {
    ESCAPE_GO_ON = 0,
    ESCAPE_ABANDON_SAVING = 1,   // ~q: the text has been saved in DEAD
    ESCAPE_ABANDON = 2,          // ~x, or the composition file was lost
    ESCAPE_END_OF_INPUT = 4,     // ~.
};

// `line` is the escape line after the escape character, with its newline.
escape_result run_escape(const std::string &line);

// The message so far to a file (created anew) or, with null, to standard
// output; nothing when `save` is off or the message is empty.  0 or 3.
int write_message(const char *path);

// Appends a file's contents, or a command's output for "!command".  0 or 3.
int read_into_message(std::string_view name);

// Hands the message to EDITOR or VISUAL; false when the composition file
// could not be reopened afterwards.
bool edit_message(bool visual);

// ~f and ~m: the messages of the list after the escape letter (the current
// one without a list),
// every header line, indented by a tab for ~m.  0 or 3.
int interpolate(std::string_view list, bool indent);

// The ~h dialogue: To, Subject, Cc and Bcc edited in turn.
void header_prompts();

} // namespace mail
