// Message lists: the words of a command that select messages, by number,
// range, '*', '.', '+', '-', '^', '$', /subject, :state or sender.  Owned
// by the core (message_list.cpp).
//
// Selected messages carry the MESSAGE_SELECTED mark until clear_marks; a
// handler walks the table and acts on each selected message.  Results are 0,
// or 3 after the error message was printed.
#pragma once

namespace mail {

// Reads the rest of the current command line as a message list
// (CMD_MESSAGE_LIST) or a list and a final word (CMD_LIST_AND_WORD), as the
// flags say, and marks the selected messages.
int parse_message_list(int flags);

// One element; include_deleted lets it select deleted messages.
int select_element(const char *word, bool include_deleted);

// Clears every selection mark.
void clear_marks();

// The word after the message list of a CMD_LIST_AND_WORD command, or null.
const char *command_argument();

// The number of the first selected message, 0 when none.
unsigned first_selected();

} // namespace mail
